// Shared set-up of the game-rule tests: an engine with the framework managers the game reaches (an
// in-memory preference store under the data manager, an analytics manager over a private event log), the
// game controller, and helpers to load object files from tests/fixtures/game, set fields by name and step
// frames. Analytics events read back as "Start level_1", "Complete level_3", ...
#pragma once

#include "app_core/analytics/analytics_manager.h"
#include "app_core/data/data_manager.h"
#include "app_core/data/json_client.h"
#include "app_core/data/json_manager.h"
#include "app_core/input/input_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/scene_event.h"
#include "engine/prefs/prefs_store.h"
#include "engine/serial/assets.h"
#include "engine/serial/data_json.h"
#include "engine/serial/scene_file.h"
#include "game/flow/game_controller.h"
#include "tests/app_core/data/settings_in_use.h"
#include "tests/engine/prefs/temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sk::game_test {

inline constexpr double kFrame = 1.0 / 60.0;

// Objects at this path in the tree the component belongs to (a live object's or a template's made in code),
// as a scene file looks in its own objects; else in the loaded scenes.
inline std::vector<SceneObject*> ObjectsAtPath(const Component& near, const std::string& path) {
  std::vector<SceneObject*> out;
  auto visit = [&](auto& self, SceneObject& o) -> void {
    if (o.Path() == path) out.push_back(&o);
    for (const auto& child : o.Children()) self(self, *child);
  };
  SceneObject* root = &near.GetObject();
  while (root->Parent()) root = root->Parent();
  visit(visit, *root);
  if (!out.empty()) return out;
  if (Engine* e = Engine::CurrentOrNull())
    for (Scene* scene : e->LoadedScenes())
      for (const auto& r : scene->Roots()) visit(visit, *r);
  return out;
}

// Loads a field of a component from JSON by its reflected name, as a scene file would, references
// ({"ref": path, "component": type}, see RefTo) included.
inline void SetField(Component& component, std::string_view name, const Json& value) {
  FieldLister fields;
  component.Reflect(fields);
  for (const FieldSlot& f : fields.fields) {
    if (name != f.name) continue;
    LoadContext ctx;
    f.kind->load(f.value, ViewOf(value), ctx);
    for (const LoadContext::Fixup& fix : ctx.fixups) {
      const std::vector<SceneObject*> found = ObjectsAtPath(component, fix.objectPath);
      if (found.size() != 1) {
        ADD_FAILURE() << component.Type().name << "." << name << ": " << found.size() << " objects at '"
                      << fix.objectPath << "'";
        continue;
      }
      bool assigned = false;
      for (const auto& c : found[0]->Components())
        if (fix.componentType.empty() || c->Type().name == fix.componentType)
          if ((assigned = fix.assign(c.get()))) break;
      if (!assigned && fix.componentType.empty()) assigned = fix.assign(found[0]);
      if (!assigned) ADD_FAILURE() << component.Type().name << "." << name << ": no " << fix.wanted << " at '"
                                   << fix.objectPath << "'";
    }
    return;
  }
  ADD_FAILURE() << component.Type().name << " has no field " << name;
}

// A reference to the component as a scene file writes it; null for null.
inline Json RefTo(const Component* c) {
  if (!c) return nullptr;
  return Json{{"ref", c->GetObject().Path()}, {"component", c->Type().name}};
}

// Sets several fields by name.
inline void SetFields(Component& component, const Json& fields) {
  for (const auto& [name, value] : fields.items()) SetField(component, name, value);
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = Assets::Root();
    Assets::SetRoot(SK_TEST_FIXTURES_DIR "/game");
    Assets::Clear();
    PrefsStore::SetInstance(&store);
    AnalyticsManager::ResetForNewRun();
    eventLog.SetClock([] { return 1.0; });
    ASSERT_TRUE(client.Initialize());
    AnalyticsManager::SetClient(&client);
    engine = std::make_unique<Engine>();

    jsonTemplate = SceneObject::CreateDetached("JsonClient");
    auto* json = jsonTemplate->AddComponent<LibraryJsonClient>();
    {
      // The game registers Money and Level as plain keys; the data manager reads its keys as it is made.
      test::SettingsInUse settingsInUse(json);
      engine->CreateObject("JsonManager")->AddComponent<JsonManager>();
      engine->CreateObject("DataManager")->AddComponent<DataManager>();
    }
    engine->CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
    engine->CreateObject("InputController")->AddComponent<InputController>();
    if (WithController()) controller = engine->CreateObject("GameController")->AddComponent<GameController>();
  }
  void TearDown() override {
    // After each scenario the engine's own structures must still be sound.
    EXPECT_EQ(engine->Validate(), "");
    EXPECT_EQ(HandleTable::Validate(), "");
    engine.reset();
    jsonTemplate.reset();
    AnalyticsManager::SetClient(nullptr);
    AnalyticsManager::ResetForNewRun();
    PrefsStore::SetInstance(nullptr);
    Assets::SetRoot(savedRoot_);
    Assets::Clear();
  }
  virtual bool WithController() const { return true; }

  // Every root of the file, adopted into the active scene in file order.
  void Load(const std::string& file) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string error;
    ASSERT_TRUE(LoadObjectFile(file, roots, error)) << error;
    for (auto& r : roots) engine->Adopt(std::move(r));
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Frame(kFrame);
  }
  SceneObject* Find(std::string_view path) {
    SceneObject* o = engine->FindObject(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }

  // The analytics events sent so far, as "Start level_1".
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    std::istringstream in(test::ReadFile(dir.File("analytics.jsonl")));
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == "progression")
        out.push_back(j["status"].get<std::string>() + " " + j["name"].get<std::string>());
    }
    return out;
  }

  test::TempFolder dir;
  EventLog eventLog{dir.File("analytics.jsonl")};
  AnalyticsClient client{eventLog};
  PrefsStore store;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<SceneObject> jsonTemplate;
  GameController* controller = nullptr;

 private:
  std::string savedRoot_;
};

}  // namespace sk::game_test
