// Cost of the interface pass's CPU side per frame: a game-like screen (a progress bar with its label, a tan
// meter, a title and a hint, a hidden result page) turned into batched quads, alone and in a scene with
// 2,000 beach objects the canvas search walks past; and laying out a line of text.
#include "engine/core/engine.h"
#include "engine/render/glyph_atlas.h"
#include "engine/input/input.h"
#include "engine/render/text_layout.h"
#include "engine/render/ui_draw_list.h"
#include "engine/render/ui_font_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_group.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace sk {
namespace {

// The atlas is built on the first call and shared by later ones. A missing font or a failed load
// throws the loader's message, and since the static is then not initialised, the next call tries
// again.
GlyphAtlas& Atlas() {
  static std::unique_ptr<GlyphAtlas> atlas = [] {
    std::string error;
    auto font = FindUiFont(error);
    auto a = font ? GlyphAtlas::FromFile(*font, error) : nullptr;
    if (!a) throw std::runtime_error(error);
    return a;
  }();
  return *atlas;
}

// Both anchors get the same point, so position and size are given relative to one spot of the
// parent instead of a stretch between two.
SceneObject* Rect(Engine& e, SceneObject* parent, Vec2 anchor, Vec2 position, Vec2 size) {
  SceneObject* o = e.CreateObject("R", &parent->GetTransform());
  auto* r = o->AddComponent<UiRect>();
  r->SetAnchorMin(anchor);
  r->SetAnchorMax(anchor);
  r->SetAnchoredPosition(position);
  r->SetSizeDelta(size);
  return o;
}

void Text(SceneObject* o, const char* text, float size) {
  auto* t = o->AddComponent<UiText>();
  t->SetText(text);
  t->SetFontSize(size);
}

void BuildScreen(Engine& e, int beachObjects) {
  e.GetInput().SetScreenSize(540, 960);
  // Every piece brings three children, so an argument of 2000 adds 8000 objects to the scene
  // before the canvas is created.
  for (int i = 0; i < beachObjects; ++i) {
    SceneObject* o = e.CreateObject("Piece");
    for (int k = 0; k < 3; ++k) e.CreateObject("Part", &o->GetTransform());
  }
  SceneObject* canvas = e.CreateObject("Canvas");
  canvas->AddComponent<Canvas>()->SetReferenceResolution({540, 960});
  SceneObject* bar = Rect(e, canvas, {0.5f, 1}, {0, -60}, {360, 24});
  bar->AddComponent<UiImage>()->SetColor(Color(0, 0, 0, 0.4f));
  Rect(e, bar, {0.5f, 0.5f}, {0, 0}, {360, 24})->AddComponent<UiImage>()->SetFillAmount(0.4f);
  Text(Rect(e, bar, {0.5f, 0.5f}, {-210, 0}, {60, 40}), "7", 28);
  SceneObject* meter = Rect(e, canvas, {1, 0.5f}, {-40, 0}, {36, 400});
  meter->AddComponent<UiImage>()->SetColor(Color(0, 0, 0, 0.4f));
  auto* fill = Rect(e, meter, {0.5f, 0.5f}, {0, 0}, {36, 400})->AddComponent<UiImage>();
  fill->SetFillMethod(UiFillMethod::Vertical);
  fill->SetFillAmount(0.6f);
  Rect(e, meter, {0.5f, 0.5f}, {-30, 40}, {20, 20})->AddComponent<UiImage>();
  Text(Rect(e, canvas, {0.5f, 0.5f}, {0, 220}, {496, 90}), "Sunkiss Strut", 56);
  Text(Rect(e, canvas, {0.5f, 0.5f}, {0, -300}, {496, 60}), "TAP TO START", 36);
  SceneObject* hidden = Rect(e, canvas, {0.5f, 0.5f}, {0, 0}, {420, 300});
  hidden->AddComponent<UiGroup>()->SetAlpha(0.0f);
  hidden->AddComponent<UiImage>();
  Text(Rect(e, hidden, {0.5f, 0.5f}, {0, 0}, {400, 120}), "First place!", 56);
  // One frame runs here, so first-frame work of the new objects is over before the timed loop
  // starts.
  e.Frame(1.0 / 60);
}

void BM_UiDrawListOfAGameScreen(benchmark::State& state) {
  Engine engine;
  BuildScreen(engine, static_cast<int>(state.range(0)));
  // One list is handed to each build, so the counters after the loop describe the last screen
  // built.
  UiDrawList list;
  for (auto _ : state) {
    BuildUiDrawList(engine, &Atlas(), list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["quads"] = static_cast<double>(list.QuadCount());
  state.counters["batches"] = static_cast<double>(list.batches.size());
}
// The argument is the number of beach pieces: 0 gives the screen alone.
BENCHMARK(BM_UiDrawListOfAGameScreen)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutOfALine(benchmark::State& state) {
  // Fetched before the loop, so building the atlas is not part of the layout time.
  GlyphAtlas& atlas = Atlas();
  // 496 by 90 units, the size BuildScreen gives the title with the same text and font size.
  const ScreenRect rect{{22, 600}, {518, 690}};
  for (auto _ : state) {
    TextLayout t = LayoutText(atlas, "Sunkiss Strut", 56, rect, {0.5f, 0.5f});
    benchmark::DoNotOptimize(t.quads.data());
  }
}
BENCHMARK(BM_TextLayoutOfALine)->Unit(benchmark::kMicrosecond);

// Making a glyph's distance field, the cost a new character pays once.
void BM_GlyphBake(benchmark::State& state) {
  std::string error;
  auto font = FindUiFont(error);
  // A machine without a font reports this benchmark as skipped; Atlas() would throw instead.
  if (!font) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Every iteration needs a fresh atlas, because glyphs made in an earlier one would not be
    // baked again. Reading the font happens while the timer is paused.
    auto atlas = GlyphAtlas::FromFile(*font, error);
    state.ResumeTiming();
    for (char32_t c = U'A'; c <= U'Z'; ++c) benchmark::DoNotOptimize(atlas->Get(c).advance);
  }
  // 26 is the number of letters from A to Z asked for above, so the rate reads as glyphs per
  // second.
  state.SetItemsProcessed(state.iterations() * 26);
}
BENCHMARK(BM_GlyphBake)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sk
