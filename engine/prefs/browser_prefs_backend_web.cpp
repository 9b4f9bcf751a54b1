// The preference store's lasting copy in a browser: the page's local storage, one item per key under a
// name made from the store's path ("sunkiss:/data/prefs.sqlite3:Level" -> "i:3"). Local storage writes are
// synchronous and kept by the browser at once, so what a frame wrote back survives a reload or a closed
// tab. A batch is applied whole or not at all: a refused item (the storage is full) puts back every item
// the batch had changed. Where there is no local storage (a script run outside a page), the store keeps
// its values for the run only, and one warning says so.
#include "engine/core/log.h"
#include "engine/prefs/prefs_backend.h"
#include "engine/prefs/prefs_text.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

// clang-format off
EM_JS(int, sk_storage_available, (), {
  try { return (typeof localStorage !== 'undefined' && localStorage !== null) ? 1 : 0; } catch (e) { return 0; }
});
// Every item whose name starts with the prefix, as a JSON object of the names after the prefix.
EM_JS(char*, sk_storage_dump, (const char* prefixPtr), {
  var prefix = UTF8ToString(prefixPtr);
  var out = {};
  for (var i = 0; i < localStorage.length; i++) {
    var name = localStorage.key(i);
    if (name !== null && name.indexOf(prefix) === 0) {
      var value = localStorage.getItem(name);
      if (value !== null) out[name.substring(prefix.length)] = value;
    }
  }
  var text = JSON.stringify(out);
  var size = lengthBytesUTF8(text) + 1;
  var ptr = _malloc(size);
  stringToUTF8(text, ptr, size);
  return ptr;
});
// One batch, as JSON: {"clear": bool, "set": {name: text}, "remove": [name]}. 1 when all of it was applied,
// 0 when the storage refused an item and every item the batch had touched was put back.
EM_JS(int, sk_storage_apply, (const char* prefixPtr, const char* batchPtr), {
  var prefix = UTF8ToString(prefixPtr);
  var batch = JSON.parse(UTF8ToString(batchPtr));
  var before = {};
  function remember(name) { if (!(name in before)) before[name] = localStorage.getItem(name); }
  try {
    if (batch.clear) {
      var names = [];
      for (var j = 0; j < localStorage.length; j++) {
        var n = localStorage.key(j);
        if (n !== null && n.indexOf(prefix) === 0) names.push(n);
      }
      for (var k = 0; k < names.length; k++) { remember(names[k]); localStorage.removeItem(names[k]); }
    }
    for (var i = 0; i < batch.remove.length; i++) {
      remember(prefix + batch.remove[i]);
      localStorage.removeItem(prefix + batch.remove[i]);
    }
    for (var key in batch.set) {
      remember(prefix + key);
      localStorage.setItem(prefix + key, batch.set[key]);
    }
    return 1;
  } catch (e) {
    for (var name in before) {
      try {
        if (before[name] === null) localStorage.removeItem(name); else localStorage.setItem(name, before[name]);
      } catch (e2) {}
    }
    return 0;
  }
});
// clang-format on

namespace sk {
namespace {

class BrowserPrefsBackend final : public PrefsBackend {
 public:
  explicit BrowserPrefsBackend(const std::string& path)
      : prefix_("sunkiss:" + path + ":"), available_(sk_storage_available() != 0) {
    if (!available_)
      Log::Warning("preferences: this page has no local storage; progress is kept for this visit only");
  }

  std::vector<PrefsEntry> LoadAll() override {
    std::vector<PrefsEntry> out;
    if (!available_) return out;
    char* dump = sk_storage_dump(prefix_.c_str());
    const nlohmann::json items = nlohmann::json::parse(dump ? dump : "{}", nullptr, false);
    std::free(dump);
    if (!items.is_object()) return out;
    for (const auto& [key, text] : items.items()) {
      std::optional<PrefsValue> value;
      if (text.is_string()) value = PrefsValueFromText(text.get<std::string>());
      if (value) out.push_back({key, std::move(*value)});
      else Log::Warning("preferences: the stored value of '{}' is not one this game wrote; it is left out", key);
    }
    return out;
  }

  PrefsWriteResult Apply(bool clearFirst, std::span<const PrefsChange> changes) override {
    if (!available_) return PrefsWriteResult::Written;
    nlohmann::json batch = {{"clear", clearFirst}, {"set", nlohmann::json::object()}, {"remove", nlohmann::json::array()}};
    for (const PrefsChange& c : changes) {
      if (c.value) batch["set"][std::string(c.key)] = PrefsValueToText(*c.value);
      else batch["remove"].push_back(std::string(c.key));
    }
    // Texts that are not UTF-8 are carried with replacement characters rather than refused.
    const std::string text = batch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (sk_storage_apply(prefix_.c_str(), text.c_str()) == 0) {
      error_ = "the browser's storage refused the write (it may be full)";
      return PrefsWriteResult::Failed;
    }
    error_.clear();
    return PrefsWriteResult::Written;
  }

  std::string Describe() const override { return "the browser's local storage ('" + prefix_ + "')"; }
  std::string LastError() const override { return error_; }

 private:
  std::string prefix_;
  bool available_;
  std::string error_;
};

}  // namespace

std::unique_ptr<PrefsBackend> OpenLastingPrefsBackend(const std::string& path) {
  return std::make_unique<BrowserPrefsBackend>(path);
}

}  // namespace sk
