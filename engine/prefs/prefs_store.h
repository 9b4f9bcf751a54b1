// The key-value preference store: ints, floats and texts by key. Every read is served from memory (the
// back-end is read once, when the store opens); writes change memory at once and are written back in one
// transaction per frame, at the frame's end when the store is attached to an engine, or by Save(). A
// write-back that fails keeps its changes and is tried again at the next one, so nothing is dropped.
// Main thread only.
//
// The game reaches the store through PrefsStore::Instance(): the store that was made the instance
// (SetInstance), else a process-wide in-memory store, so code that runs before the file is open, and tests
// that open nothing, still have a store that works.
#pragma once

#include "engine/core/engine_hook.h"
#include "engine/prefs/prefs_backend.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sk {

class Engine;

class PrefsStore {
 public:
  // Over an in-memory back-end.
  PrefsStore();
  explicit PrefsStore(std::unique_ptr<PrefsBackend> backend);
  // Over the SQLite file at the path; a damaged file is moved aside (see SqlitePrefsBackend).
  static std::unique_ptr<PrefsStore> OpenFile(const std::string& path);
  // Over prefs.sqlite3 in the data folder, which is created if needed.
  static std::unique_ptr<PrefsStore> OpenInDataDir();
  // Writes back what is still pending.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  static PrefsStore& Instance();
  // Null returns to the in-memory store. A store that is destroyed while it is the instance stops being it.
  static void SetInstance(PrefsStore* store);

  // The default is returned when the key is absent or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // Writing replaces the key whatever type it held.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  std::optional<PrefsType> TypeOf(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  size_t Count() const { return live_; }

  // Writes back the pending changes now, in one transaction; true when nothing is left pending.
  bool Save();
  bool HasPendingChanges() const { return clearPending_ || !dirty_.empty(); }
  // True from a failed write-back until one succeeds; the back-end's LastError() says why.
  bool IsWriteFailing() const { return failing_; }

  // Writes back at the end of each frame of this engine (after removals and scene changes). Either may be
  // destroyed first.
  void AttachTo(Engine& engine);
  void Detach();

  PrefsBackend& Backend() { return *backend_; }

 private:
  struct Slot {
    PrefsValue value;
    bool present = true;  // false: deleted, kept until the deletion is written back
    bool dirty = false;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Slot, Hash, std::equal_to<>>;

  const PrefsValue* Find(std::string_view key) const;
  void Put(std::string_view key, PrefsValue value);
  void MarkDirty(Map::value_type& entry);
  void MarkAllDirty();

  std::unique_ptr<PrefsBackend> backend_;
  Map entries_;
  std::vector<Map::value_type*> dirty_;  // map nodes keep their address, so these stay valid
  std::vector<PrefsChange> batch_;
  size_t live_ = 0;
  bool clearPending_ = false;
  bool failing_ = false;
  EngineHook hook_;
};

}  // namespace sk
