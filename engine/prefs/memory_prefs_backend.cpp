/*
 * Keeps the entries in an ordered map and applies each batch straight to it, unless one of two
 * switches first refuses the batch or empties the map instead.
 */
#include "engine/prefs/memory_prefs_backend.h"

namespace sk {

MemoryPrefsBackend::MemoryPrefsBackend(std::vector<PrefsEntry> stored) {
  for (auto& e : stored) stored_.insert_or_assign(std::move(e.key), std::move(e.value));
}

std::vector<PrefsEntry> MemoryPrefsBackend::LoadAll() {
  std::vector<PrefsEntry> out;
  out.reserve(stored_.size());
  for (const auto& [k, v] : stored_) out.push_back({k, v});
  return out;
}

PrefsWriteResult MemoryPrefsBackend::Apply(bool clearFirst, std::span<const PrefsChange> changes) {
  // Refusal is checked before loss, so with both switches set the loss waits until the refusals
  // run out.
  failing_ = failNext_ > 0;
  if (failing_) {
    --failNext_;
    return PrefsWriteResult::Failed;
  }
  // The batch that meets the loss is neither applied nor counted; the caller has to send
  // everything again.
  if (loseNext_) {
    loseNext_ = false;
    stored_.clear();
    return PrefsWriteResult::StorageReset;
  }
  if (clearFirst) stored_.clear();
  for (const PrefsChange& c : changes) {
    if (c.value) {
      auto it = stored_.find(c.key);
      if (it != stored_.end()) it->second = *c.value;
      else stored_.emplace(std::string(c.key), *c.value);
    } else if (auto it = stored_.find(c.key); it != stored_.end()) {
      stored_.erase(it);
    }
  }
  ++transactions_;
  return PrefsWriteResult::Written;
}

}  // namespace sk
