// Shared by the preference tests: a fresh in-memory store installed as the engine store for each test, and
// value types that both JSON clients can write.
#pragma once

#include "engine/prefs/prefs_store.h"
#include "engine/serial/reflect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sk::test {

enum class Outfit { Hat, Shades, Sandals };

}  // namespace sk::test

SK_ENUM(sk::test::Outfit, Hat, Shades, Sandals)

namespace sk::test {

struct Wardrobe {
  std::string owner = "Sunny";
  int coins = 0;
  float tan = 0.0f;
  bool vip = false;
  std::vector<int> levels;
  Outfit favourite = Outfit::Hat;

  void Reflect(FieldVisitor& v) {
    v.Field("owner", owner);
    v.Field("coins", coins);
    v.Field("tan", tan);
    v.Field("vip", vip);
    v.Field("levels", levels);
    v.Field("favourite", favourite);
  }
  bool operator==(const Wardrobe&) const = default;
};

struct SaveSlot {
  int level = 1;
  Wardrobe wardrobe;
  std::vector<Wardrobe> history;

  void Reflect(FieldVisitor& v) {
    v.Field("level", level);
    v.Field("wardrobe", wardrobe);
    v.Field("history", history);
  }
  bool operator==(const SaveSlot&) const = default;
};

inline SaveSlot SampleSlot() {
  SaveSlot s;
  s.level = 7;
  s.wardrobe = {"Marina \xC3\xA9t\xC3\xA9 \"quoted\"", 250, 0.625f, true, {1, 2, 3}, Outfit::Sandals};
  s.history = {{"a", -3, 1.5f, false, {}, Outfit::Shades}, Wardrobe{}};
  return s;
}

class PrefsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { PrefsStore::SetInstance(&store); }
  void TearDown() override { PrefsStore::SetInstance(nullptr); }
  PrefsStore store;
};

}  // namespace sk::test
