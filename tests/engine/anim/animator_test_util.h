// Shared set-up of the animator tests: an engine, the fixture folder as the assets root, a rig object with
// named children, and a behaviour that records the animation events it receives.
#pragma once

#include "engine/anim/anim_assets.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/serial/assets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk::anim_test {

class AnimEventLog : public Behaviour {
  SK_COMPONENT(AnimEventLog)
 public:
  std::vector<std::string> calls;
  std::vector<std::string>* shared = nullptr;  // several objects writing one log, "Object.Method"
  std::function<void()> onStopHere;

  void Record(const std::string& what) {
    calls.push_back(what);
    if (shared) shared->push_back(GetObject().Name() + "." + what);
  }
  void Start() { Record("Start"); }
  void Mid() { Record("Mid"); }
  void End() { Record("End"); }
  void Count(int n) { Record("Count " + std::to_string(n)); }
  void Scale(float f) { Record("Scale " + std::to_string(f).substr(0, 4)); }
  void Say(const std::string& s) { Record("Say " + s); }
  void Flag(bool b) { Record(b ? "Flag true" : "Flag false"); }
  void StopHere() {
    Record("StopHere");
    if (onStopHere) onStopHere();
  }
  void Reflect(FieldVisitor& v) override {
    v.Method("Start", &AnimEventLog::Start);
    v.Method("Mid", &AnimEventLog::Mid);
    v.Method("End", &AnimEventLog::End);
    v.Method("Count", &AnimEventLog::Count);
    v.Method("Scale", &AnimEventLog::Scale);
    v.Method("Say", &AnimEventLog::Say);
    v.Method("Flag", &AnimEventLog::Flag);
    v.Method("StopHere", &AnimEventLog::StopHere);
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = Assets::Root();
    Assets::SetRoot(SK_TEST_FIXTURES_DIR "/anim");
    Assets::Clear();
    engine_ = std::make_unique<Engine>();
  }
  void TearDown() override {
    engine_.reset();
    Assets::SetRoot(savedRoot_);
    Assets::Clear();
  }

  // An object with an event log and an animator playing the graph (a fixture name), and its children.
  Animator* Make(const char* graph, std::vector<const char*> children = {"Body"}, const char* name = "Rig") {
    SceneObject* o = engine_->CreateObject(name);
    for (const char* c : children) engine_->CreateObject(c, &o->GetTransform());
    o->AddComponent<AnimEventLog>();
    Animator* a = o->AddComponent<Animator>();
    EXPECT_TRUE(a->SetGraphPath(graph)) << graph;
    return a;
  }
  static AnimEventLog& Log(Animator* a) { return *a->GetComponent<AnimEventLog>(); }
  static Transform& Child(Animator* a, const char* path) { return *a->GetTransform().Find(path); }

  // Frames of 1/60 s of real time, each `dt` seconds of scaled time.
  void Step(int frames, double dt = 1.0 / 60) {
    engine_->GetTime().timeScale = dt * 60;
    for (int i = 0; i < frames; ++i) engine_->Frame(1.0 / 60);
    engine_->GetTime().timeScale = 1;
  }

  std::unique_ptr<Engine> engine_;
  std::string savedRoot_;
};

}  // namespace sk::anim_test
