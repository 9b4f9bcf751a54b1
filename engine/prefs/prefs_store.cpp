/*
 * Serves reads from an in-memory map and gathers writes as a list of changed map entries, which
 * Save() hands to the back-end as one batch. The setters go through Put, which marks an entry
 * dirty, and a deleted key stays in the map as a slot that is not present so that its removal can
 * still be sent. A successful Save() clears the marks and erases those slots. DeleteAll() instead
 * empties the map and sets a flag that makes the next batch start with a clear.
 */
#include "engine/prefs/prefs_store.h"

#include "engine/core/log.h"
#include "engine/platform/data_dir.h"
#include "engine/prefs/memory_prefs_backend.h"

namespace sk {
namespace {

PrefsStore*& Installed() {
  static PrefsStore* store = nullptr;
  return store;
}

}  // namespace

PrefsStore::PrefsStore() : PrefsStore(std::make_unique<MemoryPrefsBackend>()) {}

PrefsStore::PrefsStore(std::unique_ptr<PrefsBackend> backend) : backend_(std::move(backend)) {
  // Loaded entries start clean, so opening a store causes no write-back; if a key comes twice, the
  // later entry wins.
  for (PrefsEntry& e : backend_->LoadAll()) entries_.insert_or_assign(std::move(e.key), Slot{std::move(e.value)});
  live_ = entries_.size();
}

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::string& path) {
  return std::make_unique<PrefsStore>(OpenLastingPrefsBackend(path));
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInDataDir() {
  DataDir::Ensure();  // on failure the open below reports the file as unusable, and play goes on
  return OpenFile(DataDir::File("prefs.sqlite3"));
}

PrefsStore::~PrefsStore() {
  // The hook's callback captures this store, so it is removed before anything else is torn down.
  hook_.Remove();
  if (Installed() == this) Installed() = nullptr;
  if (HasPendingChanges() && !Save())
    Log::Error("{} preference change{} could not be written to {} before closing and {} lost", dirty_.size(),
               dirty_.size() == 1 ? "" : "s", backend_->Describe(), dirty_.size() == 1 ? "is" : "are");
}

PrefsStore& PrefsStore::Instance() {
  if (PrefsStore* s = Installed()) return *s;
  // Built on the first call that finds no store installed; values written here are not carried
  // over to a store installed later.
  static PrefsStore fallback;
  return fallback;
}

void PrefsStore::SetInstance(PrefsStore* store) { Installed() = store; }

const PrefsValue* PrefsStore::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.present ? &it->second.value : nullptr;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  const PrefsValue* v = Find(key);
  return v && std::holds_alternative<int32_t>(*v) ? std::get<int32_t>(*v) : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  const PrefsValue* v = Find(key);
  return v && std::holds_alternative<float>(*v) ? std::get<float>(*v) : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const PrefsValue* v = Find(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::optional<PrefsType> PrefsStore::TypeOf(std::string_view key) const {
  const PrefsValue* v = Find(key);
  return v ? std::optional<PrefsType>(sk::TypeOf(*v)) : std::nullopt;
}

void PrefsStore::SetInt(std::string_view key, int value) { Put(key, PrefsValue(std::in_place_index<0>, value)); }
void PrefsStore::SetFloat(std::string_view key, float value) { Put(key, PrefsValue(std::in_place_index<1>, value)); }
void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, PrefsValue(std::in_place_index<2>, value));
}

void PrefsStore::MarkDirty(Map::value_type& entry) {
  // The flag keeps an entry in dirty_ at most once: three sets of one key in a frame send one
  // change, with the last value.
  if (entry.second.dirty) return;
  entry.second.dirty = true;
  dirty_.push_back(&entry);
}

void PrefsStore::Put(std::string_view key, PrefsValue value) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    it = entries_.emplace(std::string(key), Slot{std::move(value)}).first;
    ++live_;
  } else {
    Slot& s = it->second;
    // Rewriting the value a key already holds is common (a slider held still) and needs no write-back.
    if (s.present && s.value == value) return;
    // Counts only a deleted key that comes back. Its slot is reused, and if its deletion is still
    // pending, the same dirty_ entry now goes out as a write.
    live_ += !s.present;
    s.present = true;
    s.value = std::move(value);
  }
  MarkDirty(*it);
}

void PrefsStore::DeleteKey(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end() || !it->second.present) return;
  it->second.present = false;
  --live_;
  MarkDirty(*it);
}

void PrefsStore::DeleteAll() {
  // dirty_ points into entries_, so both are emptied together; keys set after this go out in the
  // same batch, behind the clear.
  entries_.clear();
  dirty_.clear();
  live_ = 0;
  clearPending_ = true;
}

void PrefsStore::MarkAllDirty() {
  // Empty storage has no rows to delete, so deleted slots can go. That leaves stale pointers in
  // dirty_, which must be cleared before it is used again.
  std::erase_if(entries_, [](const Map::value_type& e) { return !e.second.present; });
  dirty_.clear();
  for (auto& e : entries_) {
    e.second.dirty = false;
    MarkDirty(e);
  }
}

bool PrefsStore::Save() {
  if (!HasPendingChanges()) return true;
  auto fillBatch = [&] {
    batch_.clear();
    // The batch borrows keys and values from the map nodes, so no entry may be erased or changed
    // until Apply returns.
    for (Map::value_type* e : dirty_) batch_.push_back({e->first, e->second.present ? &e->second.value : nullptr});
  };
  fillBatch();
  PrefsWriteResult r = backend_->Apply(clearPending_, batch_);
  if (r == PrefsWriteResult::StorageReset) {
    // The stored copy is gone, but memory holds every value: write all of it to the fresh storage.
    clearPending_ = false;
    MarkAllDirty();
    fillBatch();
    r = backend_->Apply(false, batch_);
  }
  batch_.clear();
  // On failure dirty_ and clearPending_ stay set, so the next Save() offers the same changes plus
  // newer ones; failing_ limits the log to one error per run of failures.
  if (r != PrefsWriteResult::Written) {
    if (!failing_)
      Log::Error("preference changes cannot be written to {} ({}); they are kept and will be tried again",
                 backend_->Describe(), backend_->LastError());
    failing_ = true;
    return false;
  }
  for (Map::value_type* e : dirty_) {
    e->second.dirty = false;
    // Erased by iterator, since e->first lives inside the node that is being freed.
    if (!e->second.present) entries_.erase(entries_.find(e->first));
  }
  dirty_.clear();
  clearPending_ = false;
  if (failing_) Log::Info("preference changes are written to {} again", backend_->Describe());
  failing_ = false;
  return true;
}

void PrefsStore::AttachTo(Engine& engine) {
  hook_.Add(engine, FrameStage::FrameEnd, [this] {
    if (HasPendingChanges()) Save();
  });
}

void PrefsStore::Detach() { hook_.Remove(); }

}  // namespace sk
