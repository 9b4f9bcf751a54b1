/*
 * Lays level prefabs out as a list of shapes and labels in pixels, then draws that list through
 * the interface renderer into a PNG. Planning goes over the levels twice: the first pass
 * classifies the objects and measures each level's z span, which fixes the picture's size, and the
 * second emits the shapes. Shapes are painted in list order, so the order of the loops decides
 * what covers what. Pixels count from the top-left corner until the drawing step turns them over
 * for the interface.
 */
#include "app/level_map.h"

#include "app/command_line.h"
#include "app/run_files.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/fx/texture.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/offscreen_gl_context.h"
#include "engine/render/png_writer.h"
#include "engine/render/ui_renderer.h"
#include "engine/serial/data_value.h"
#include "engine/serial/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/beach/crab.h"
#include "game/beach/equippable_item.h"
#include "game/beach/ice_tank.h"
#include "game/beach/seagull.h"
#include "game/beach/shadow.h"
#include "game/beach/sunscreen.h"
#include "game/finish/finish_trigger.h"
#include "game/levels/level_file.h"

#include <algorithm>
#include <cmath>

namespace sk {
namespace {

constexpr float kPx = LevelMap::kPixelsPerMetre;
constexpr float kHalf = LevelMap::kHalfWidth;
// Pixels. A strip is 30 of title, 24 m x 8 = 192 of beach and 26 of foot, 248 in all; with the gap
// of 8 the second beach starts at 256 + 30 = 286.
constexpr float kMarginX = 40, kTitle = 30, kFoot = 26, kGap = 8;
// Metres. Labels are written inside the tick loop, so the label step must stay a multiple of the
// tick step.
constexpr float kTickEvery = 10, kLabelEvery = 20;
const Color kPaper{0.97f, 0.97f, 0.96f, 1.0f};
const Color kSand{0.93f, 0.84f, 0.62f, 1.0f};
const Color kTick{0.78f, 0.68f, 0.46f, 1.0f};
const Color kStartLine{0.55f, 0.45f, 0.28f, 1.0f};

// A field of a component as its data, read through its reflection (the map reads what a level may set).
DataValue FieldData(const Component& c, const char* name) {
  // Reflect needs a mutable component, hence the cast below. A name that matches no field gives a
  // default DataValue, so callers test the type before they use it.
  FieldLister fields;
  const_cast<Component&>(c).Reflect(fields);
  for (const FieldSlot& f : fields.fields)
    if (std::string_view(f.name) == name) {
      SaveContext ctx;
      return f.kind->save(f.value, ctx);
    }
  return DataValue();
}
double NumberOr(const DataValue& v, double fallback) { return v.View().IsNumber() ? v.View().Double() : fallback; }

// The kind of a placed object by what it holds, and the component that says so.
std::string KindOf(const SceneObject& o, const Component*& says) {
  // The argument only carries the type T and is never dereferenced. Each call overwrites `says`,
  // which therefore ends at the component of the first match.
  auto find = [&](auto* typed) -> bool {
    using T = std::remove_pointer_t<decltype(typed)>;
    says = o.GetComponentInChildren<T>(true);
    return says != nullptr;
  };
  // The first match wins: an object holding both a Shadow and a Seagull counts as "Shade".
  if (find(static_cast<FinishTrigger*>(nullptr))) return "Finish";
  if (find(static_cast<Shadow*>(nullptr))) return "Shade";
  if (find(static_cast<EquippableItem*>(nullptr))) return "OutfitItem";
  if (find(static_cast<Sunscreen*>(nullptr))) return "Sunscreen";
  if (find(static_cast<IceTank*>(nullptr))) return "IceTank";
  if (find(static_cast<Crab*>(nullptr))) return "Crab";
  if (find(static_cast<Seagull*>(nullptr))) return "Seagull";
  says = nullptr;
  return "scenery";
}

const char* PointLetter(EquippablePointType t) {
  switch (t) {
    case EquippablePointType::Head: return "H";
    case EquippablePointType::Face: return "Fa";
    case EquippablePointType::Top: return "T";
    case EquippablePointType::Bottom: return "B";
    case EquippablePointType::Foots: return "Ft";
  }
  // Reached only by a value outside the named points.
  return "?";
}

// A white shape on clear, tinted by the image's colour.
std::shared_ptr<Texture> ShapeTexture(MapShape::Form form) {
  constexpr int n = 64;
  // All pixels start opaque white; the loop rewrites only their alpha.
  std::vector<std::uint8_t> px(n * n * 4, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Pixel centres mapped to -1..1, so column 0 of 64 lies at about -0.984.
      const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      // d is 1 on the outline of either shape. Half a texture pixel inside it on an axis, d =
      // 0.984, so the alpha below is 0.016 * 32 = 0.5, stored as 128.
      const float d = form == MapShape::Form::Disc ? std::sqrt(dx * dx + dy * dy) : std::fabs(dx) + std::fabs(dy);
      const float alpha = std::clamp((1.0f - d) * n * 0.5f, 0.0f, 1.0f);  // a pixel of soft edge
      px[(y * n + x) * 4 + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  return Texture::FromPixels(n, n, std::move(px), form == MapShape::Form::Disc ? "map disc" : "map diamond");
}

}  // namespace

// The names must match those KindOf returns; an unknown one gets the scenery colour.
Color MapColorOf(const std::string& kind) {
  if (kind == "OutfitItem") return {0.18f, 0.61f, 0.31f, 1.0f};
  if (kind == "Shade") return {0.55f, 0.78f, 0.95f, 1.0f};
  if (kind == "Sunscreen") return {0.94f, 0.55f, 0.11f, 1.0f};
  if (kind == "IceTank") return {0.15f, 0.72f, 0.79f, 1.0f};
  if (kind == "Crab") return {0.85f, 0.25f, 0.17f, 1.0f};
  if (kind == "Seagull") return {0.56f, 0.37f, 0.64f, 1.0f};
  if (kind == "Finish") return {0.13f, 0.13f, 0.13f, 1.0f};
  return {0.55f, 0.52f, 0.47f, 1.0f};  // scenery
}

// z runs to the right and x downwards. With z0 = -5, left = 40 and top = 30, the point (0, 0) lies
// at (40 + 5 * 8, 30 + 12 * 8) = (80, 126). An index without a strip throws, through at().
Vec2 LevelMap::PixelOf(size_t level, float x, float z) const {
  const LevelStrip& s = strips.at(level);
  return {s.left + (z - s.z0) * kPx, s.top + (x + kHalf) * kPx};
}

LevelMap PlanLevelMap(const std::vector<Asset<Prefab>>& levels) {
  LevelMap map;
  // Without levels the map stays 0 x 0; going on would also wrap the unsigned levels.size() - 1
  // below.
  if (levels.empty()) return map;
  // What the first pass learns of an object, kept for the second. The pointers borrow from the
  // prefabs and are valid only as long as those live.
  struct Placed {
    std::string kind;
    const SceneObject* object;
    const Component* says;
    Vec3 position;
  };
  std::vector<std::vector<Placed>> placed;
  std::vector<std::pair<float, float>> spans;
  float widest = 0;
  for (const Asset<Prefab>& level : levels) {
    std::vector<Placed> objects;
    // The least span, so a level without objects still gets a strip of 25 m, 200 pixels.
    float z0 = -5, z1 = 20;
    // Only the root's direct children count as objects; KindOf looks for components below them.
    for (const auto& child : level->Root().Children()) {
      Placed p;
      p.object = child.get();
      p.kind = KindOf(*child, p.says);
      p.position = child->GetTransform().Position();
      // Five metres of room on both sides of an object, but 22 after a finish: one at z = 100
      // stretches the strip to 122.
      z0 = std::min(z0, p.position.z - 5);
      z1 = std::max(z1, p.position.z + (p.kind == "Finish" ? 22.0f : 5.0f));  // the podium beyond the line
      objects.push_back(p);
    }
    placed.push_back(std::move(objects));
    // Rounded outwards to whole metres, so nothing measured above is cut off.
    spans.push_back({std::floor(z0), std::ceil(z1)});
    widest = std::max(widest, (spans.back().second - spans.back().first) * kPx);
  }
  // The longest level sets the width for all strips. Two levels of the least span give 200 + 2 *
  // 40 = 280 by 2 * 248 + 8 = 504.
  map.width = static_cast<int>(std::ceil(widest + 2 * kMarginX));
  const float stripHeight = kTitle + 2 * kHalf * kPx + kFoot;
  map.height = static_cast<int>(std::ceil(levels.size() * stripHeight + (levels.size() - 1) * kGap));
  // The paper must come first: it covers the whole picture, and DrawLevelMap counts on that when
  // it makes every pixel opaque.
  map.shapes.push_back({MapShape::Form::Rect, {map.width / 2.0f, map.height / 2.0f},
                        {float(map.width), float(map.height)}, kPaper, ""});

  for (size_t i = 0; i < levels.size(); ++i) {
    LevelStrip strip;
    strip.name = levels[i]->Name();
    strip.z0 = spans[i].first;
    strip.left = kMarginX;
    strip.top = i * (stripHeight + kGap) + kTitle;
    // Pushed before any shape of this level, because `at` reads the strip back through PixelOf.
    map.strips.push_back(strip);
    const float length = (spans[i].second - spans[i].first) * kPx;
    const float beach = 2 * kHalf * kPx;
    auto at = [&](float x, float z) { return map.PixelOf(i, x, z); };
    // Ticks, patrols and laps leave `kind` empty, so each placed object has exactly one shape that
    // names its kind.
    auto add = [&](MapShape::Form form, Vec2 centre, Vec2 size, Color color, std::string kind = "") {
      map.shapes.push_back({form, centre, size, color, std::move(kind)});
    };
    map.texts.push_back({{kMarginX, strip.top - kTitle / 2}, strip.name, 16, true});
    add(MapShape::Form::Rect, {strip.left + length / 2, strip.top + beach / 2}, {length, beach}, kSand);
    // Starts at the first multiple of 10 not left of the strip: a span of -5 to 20 gets ticks at
    // 0, 10 and 20, with labels at 0 and 20.
    for (float z = std::ceil(strip.z0 / kTickEvery) * kTickEvery; z <= spans[i].second; z += kTickEvery) {
      const bool start = z == 0;
      add(MapShape::Form::Rect, at(0, z), {start ? 3.0f : 1.0f, beach}, start ? kStartLine : kTick);
      // Exact comparison works here because the ticks are whole numbers, which a float holds
      // exactly.
      if (std::fmod(std::fabs(z), kLabelEvery) == 0)
        map.texts.push_back({{at(0, z).x, strip.top + beach + kFoot / 2}, std::to_string(int(z)) + " m", 12});
    }
    // The zones first, the things on them after, so nothing hides under a shade.
    for (const Placed& p : placed[i]) {
      if (p.kind != "Shade") continue;
      // 6 m along z by 4 m along x when the object itself has no box collider.
      Vec2 size{6 * kPx, 4 * kPx};
      if (const auto* box = p.object->GetComponent<BoxCollider>()) {
        // The picture's width is the box's z and its height the box's x. The absolute value keeps
        // a mirrored, negative scale from giving a negative size.
        const Vec3 scale = p.object->GetTransform().LossyScale();
        size = {std::fabs(box->Size().z * scale.z) * kPx, std::fabs(box->Size().x * scale.x) * kPx};
      }
      add(MapShape::Form::Rect, at(p.position.x, p.position.z), size, MapColorOf(p.kind), p.kind);
    }
    // Patrols and laps come after the shades and before the objects, so each marker sits on top of
    // its path.
    for (const Placed& p : placed[i]) {
      const Color c = MapColorOf(p.kind);
      const DataValue still = p.kind == "Crab" ? FieldData(*p.says, "_isStatic") : DataValue();
      // A crab counts as moving unless `_isStatic` is present and true.
      if (p.kind == "Crab" && !(still.View().IsBool() && still.View().Bool())) {
        const float reach = static_cast<float>(NumberOr(FieldData(*p.says, "_moveRange"), 2));
        const Color faint{c.r, c.g, c.b, 0.45f};
        add(MapShape::Form::Rect, at(p.position.x, p.position.z), {3, 2 * reach * kPx}, faint);
      }
      if (p.kind == "Seagull") {
        // The offsets are relative to the gull's own place, so zero at both ends closes the lap.
        // Entries that are not arrays of three are skipped.
        std::vector<Vec3> lap{Vec3(0)};
        const DataValue offsets = FieldData(*p.says, "_movePointsOffsets");
        for (size_t k = 0; offsets.View().IsArray() && k < offsets.View().Size(); ++k) {
          const DataView o = offsets.View().At(k);
          if (o.IsArray() && o.Size() == 3) lap.push_back(Vec3(o.At(0).Double(), o.At(1).Double(), o.At(2).Double()));
        }
        lap.push_back(Vec3(0));
        const Color faint{c.r, c.g, c.b, 0.55f};
        // Dots at 0.2, 0.4, 0.6 and 0.8 of each leg, the corners left bare; height is ignored in a
        // view from above.
        for (size_t k = 0; k + 1 < lap.size(); ++k)
          for (float f = 0.2f; f < 1.0f; f += 0.2f) {
            const Vec3 q = lap[k] + (lap[k + 1] - lap[k]) * f;
            add(MapShape::Form::Disc, at(p.position.x + q.x, p.position.z + q.z), {4, 4}, faint);
          }
      }
    }
    // Shades match no branch here, as they are already drawn.
    for (const Placed& p : placed[i]) {
      const Vec2 c = at(p.position.x, p.position.z);
      const Color colour = MapColorOf(p.kind);
      if (p.kind == "OutfitItem") {
        add(MapShape::Form::Disc, c, {2 * kPx, 2 * kPx}, colour, p.kind);
        // The cast holds because KindOf returns "OutfitItem" only when `says` came from the search
        // for an EquippableItem.
        map.texts.push_back({c, PointLetter(static_cast<const EquippableItem*>(p.says)->PointType()), 10});
      } else if (p.kind == "Sunscreen" || p.kind == "IceTank") {
        add(MapShape::Form::Rect, c, {1.4f * kPx, 1.4f * kPx}, colour, p.kind);
      } else if (p.kind == "Crab" || p.kind == "Seagull") {
        add(MapShape::Form::Diamond, c, {1.8f * kPx, 1.8f * kPx}, colour, p.kind);
      } else if (p.kind == "Finish") {
        // Only the finish's z matters; the bar is centred on the beach whatever its x.
        add(MapShape::Form::Rect, {c.x, strip.top + beach / 2}, {0.8f * kPx, beach}, colour, p.kind);
      } else if (p.kind == "scenery") {
        add(MapShape::Form::Disc, c, {kPx, kPx}, colour, p.kind);
      }
    }
  }
  return map;
}

bool DrawLevelMap(const LevelMap& map, const std::string& path, std::string& error) {
  std::unique_ptr<OffscreenGlContext> gl = OffscreenGlContext::Open(map.width, map.height, error);
  if (!gl) {
    error = "--map: no offscreen drawing: " + error;
    return false;
  }
  bool ok = true;
  {
    // Everything declared in this block is destroyed before `gl`, also on the early return, so the
    // context outlives what was made under it.
    UiRenderer ui;
    if (!ui.Init(Assets::Root())) {
      error = "--map: " + ui.Error();
      return false;
    }
    Engine engine;
    engine.GetInput().SetScreenSize(map.width, map.height);
    engine.Frame(1.0 / 60.0);
    SceneObject* root = engine.CreateObject("Map");
    auto* canvas = root->AddComponent<Canvas>();
    // The same size as the screen set above, so one interface unit is one pixel of the map.
    canvas->SetReferenceResolution({float(map.width), float(map.height)});
    const std::shared_ptr<Texture> disc = ShapeTexture(MapShape::Form::Disc);
    const std::shared_ptr<Texture> diamond = ShapeTexture(MapShape::Form::Diamond);
    // The interface counts up from the bottom; the map from the top.
    auto place = [&](const std::string& name, Vec2 centre, Vec2 size) {
      SceneObject* o = engine.CreateObject(name, &root->GetTransform());
      auto* rect = o->AddComponent<UiRect>();
      rect->SetAnchorMin({0, 0});
      rect->SetAnchorMax({0, 0});
      rect->SetPivot({0.5f, 0.5f});
      // Anchored to the bottom-left corner with the pivot in the middle: in a map 248 high, a
      // centre at row 126 goes to 122.
      rect->SetAnchoredPosition({centre.x, map.height - centre.y});
      rect->SetSizeDelta(size);
      return o;
    };
    for (const MapShape& s : map.shapes) {
      auto* image = place(s.kind.empty() ? "Beach" : s.kind, s.centre, s.size)->AddComponent<UiImage>();
      image->SetColor(s.color);
      if (s.form == MapShape::Form::Disc) image->SetTexture(disc);
      if (s.form == MapShape::Form::Diamond) image->SetTexture(diamond);
    }
    for (const MapText& t : map.texts) {
      // Allows one font size of width per character, at least 60: "20 m" at 12 needs 48 and gets
      // 60.
      const Vec2 box{std::max(60.0f, t.text.size() * t.size), t.size * 1.6f};
      // Moves the box right by half its width, so its left edge falls on the given point.
      const Vec2 centre = t.fromLeft ? Vec2(t.centre.x + box.x / 2, t.centre.y) : t.centre;
      auto* text = place("Label", centre, box)->AddComponent<UiText>();
      text->SetText(t.text);
      text->SetFontSize(t.size);
      text->SetAlignment(t.fromLeft ? UiTextAlignment::Left : UiTextAlignment::Center);
    }
    gl->MakeCurrent();
    ui.Draw(engine, map.width, map.height);
    std::vector<std::uint8_t> pixels = gl->ReadPixelsRgba();
    for (size_t k = 3; k < pixels.size(); k += 4) pixels[k] = 255;  // the paper covers every pixel
    ok = WritePng(path, map.width, map.height, pixels, error);
    if (!ok) error = "--map: " + error;
  }
  return ok;
}

// Returns 2 for a refused output path, before anything is loaded, and 1 when the levels or the
// picture fail.
int RunLevelMap(const Options& o, std::vector<Asset<Prefab>> levels, std::ostream& out, std::ostream& err) {
  // Like the trace, the picture must never take the place of a file the game keeps or reads.
  const std::string dataDir = o.dataDir.empty() ? DataDir::Default() : o.dataDir;
  if (const std::string own = OwnFileAt(o.map, {dataDir, o.script, o.levels, Assets::Root()}); !own.empty()) {
    err << "sunkiss: --map '" << o.map << "' is " << own << "; give the map a file of its own\n";
    return 2;
  }
  if (levels.empty()) {
    LevelLoadResult builtIn = LoadBuiltInLevels();
    if (!builtIn.ok()) {
      err << "sunkiss: " << builtIn.error << "\n";
      return 1;
    }
    levels = std::move(builtIn.levels);
  }
  const LevelMap map = PlanLevelMap(levels);
  std::string error;
  if (!DrawLevelMap(map, o.map, error)) {
    err << "sunkiss: " << error << "\n";
    return 1;
  }
  out << "map of " << levels.size() << (levels.size() == 1 ? " level" : " levels") << " written to " << o.map
      << " (" << map.width << " x " << map.height << ")\n";
  return 0;
}

}  // namespace sk
