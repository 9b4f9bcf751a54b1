// A back-end that keeps the "stored" copy in memory, for tests: it counts transactions, can be made to
// refuse writes, and can start with entries as if a previous run had saved them.
#pragma once

#include "engine/prefs/prefs_backend.h"

#include <map>

namespace sk {

class MemoryPrefsBackend : public PrefsBackend {
 public:
  MemoryPrefsBackend() = default;
  explicit MemoryPrefsBackend(std::vector<PrefsEntry> stored);

  std::vector<PrefsEntry> LoadAll() override;
  PrefsWriteResult Apply(bool clearFirst, std::span<const PrefsChange> changes) override;
  std::string Describe() const override { return "memory"; }
  std::string LastError() const override { return failing_ ? "writes refused by the test switch" : ""; }

  // The next n transactions fail and apply nothing.
  void FailNextWrites(int n) { failNext_ = n; }
  // The next transaction finds the stored copy lost, as after a damaged file was moved aside.
  void LoseStoredCopyOnNextWrite() { loseNext_ = true; }
  // The "stored" copy, as the last successful transaction left it.
  const std::map<std::string, PrefsValue, std::less<>>& Stored() const { return stored_; }
  uint64_t Transactions() const { return transactions_; }

 private:
  std::map<std::string, PrefsValue, std::less<>> stored_;
  uint64_t transactions_ = 0;
  int failNext_ = 0;
  bool loseNext_ = false;
  bool failing_ = false;
};

}  // namespace sk
