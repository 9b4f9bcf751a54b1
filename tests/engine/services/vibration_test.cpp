// The desktop vibration back-end records and logs every request in order; Vibration::Instance() is the
// back-end made the instance, else the desktop one, and never a back-end that has gone.
#include "engine/services/vibration.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace sk {
namespace {

// Sends requests through Vibration back-ends and checks what is recorded, what is logged and which
// back-end Instance() returns. DesktopVibration keeps each request and logs one Info line for it,
// so both lists can be compared with the same table by position. The installed back-end is
// process-wide state held as a plain pointer, so the second test also covers a back-end destroyed
// while installed.
TEST(Vibration, TheDesktopBackEndRecordsAndLogsEachRequest) {
  struct Case {
    HapticKind kind;
    // Recorded with the kind. When false, the log line gains "(no plain fallback)".
    bool fallback;
    const char* line;
  };
  // None plays nothing but is still recorded and logged, so six calls give six requests and six
  // lines.
  const Case cases[] = {
      {HapticKind::Selection, true, "vibration: selection"},
      {HapticKind::LightImpact, false, "vibration: light impact (no plain fallback)"},
      {HapticKind::HeavyImpact, true, "vibration: heavy impact"},
      {HapticKind::Failure, true, "vibration: failure"},
      {HapticKind::None, true, "vibration: none requested, nothing played"},
      {HapticKind::Selection, true, "vibration: selection"},  // a repeat is a request of its own
  };
  DesktopVibration desktop;
  LogCapture capture;
  Log::SetStderr(false);
  std::vector<VibrationRequest> expected;
  for (const Case& c : cases) {
    desktop.Play(c.kind, c.fallback);
    expected.push_back({c.kind, c.fallback});
  }
  Log::SetStderr(true);
  EXPECT_EQ(desktop.Requests(), expected);
  ASSERT_EQ(capture.Lines().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(capture.Lines()[i].level, LogLevel::Info);
    EXPECT_EQ(capture.Lines()[i].text, cases[i].line);
  }
  desktop.Clear();
  EXPECT_TRUE(desktop.Requests().empty());
}

TEST(Vibration, InstanceIsTheInstalledBackEndElseTheDesktopOne) {
  struct Recorder : Vibration {
    std::vector<HapticKind> played;
    void Play(HapticKind kind, bool) override { played.push_back(kind); }
  };
  Log::SetStderr(false);
  // Kept to compare addresses later: falling back must return this same object, not merely another
  // DesktopVibration.
  Vibration& fallback = Vibration::Instance();
  ASSERT_NE(dynamic_cast<DesktopVibration*>(&fallback), nullptr);
  {
    auto phone = std::make_unique<Recorder>();
    // Installing passes no ownership; the unique_ptr still destroys the recorder at the end of the
    // block.
    Vibration::SetInstance(phone.get());
    Vibration::Instance().Play(HapticKind::Success);
    EXPECT_EQ(phone->played, std::vector<HapticKind>{HapticKind::Success});
    Vibration::SetInstance(nullptr);
    EXPECT_EQ(&Vibration::Instance(), &fallback);
    // Installed again so that the recorder's destruction, not a call to SetInstance, has to bring
    // the desktop back-end back.
    Vibration::SetInstance(phone.get());
  }  // destroyed while installed
  EXPECT_EQ(&Vibration::Instance(), &fallback);
  Vibration::Instance().Play(HapticKind::Warning);
  Log::SetStderr(true);
  // Only the last request is compared, because the shared desktop back-end may hold earlier ones.
  // The expected true is the default of Play's second argument, which the call left out.
  EXPECT_EQ(static_cast<DesktopVibration&>(fallback).Requests().back(),
            (VibrationRequest{HapticKind::Warning, true}));
}

TEST(Vibration, KindNamesCoverTheEnumeration) {
  EXPECT_STREQ(HapticKindName(HapticKind::MediumImpact), "medium impact");
  EXPECT_STREQ(HapticKindName(HapticKind::SoftImpact), "soft impact");
  // A value outside the enumeration gives a printable name, not a null pointer.
  EXPECT_STREQ(HapticKindName(static_cast<HapticKind>(99)), "unknown");
}

}  // namespace
}  // namespace sk
