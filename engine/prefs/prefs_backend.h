// Where the preference store keeps its values between runs. The store reads everything once when it opens
// and from then on only hands the back-end batches of changes, each to be applied in one transaction, all
// or nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sk {

// The index of each alternative is its PrefsType.
using PrefsValue = std::variant<int32_t, float, std::string>;
enum class PrefsType { Int = 0, Float = 1, String = 2 };

inline PrefsType TypeOf(const PrefsValue& v) { return static_cast<PrefsType>(v.index()); }
// The names stored in the type column: "int", "float", "string".
const char* PrefsTypeName(PrefsType type);
bool ParsePrefsType(std::string_view name, PrefsType& out);

struct PrefsEntry {
  std::string key;
  PrefsValue value;
};

// One changed key; a null value means the key was deleted.
struct PrefsChange {
  std::string_view key;
  const PrefsValue* value = nullptr;
};

enum class PrefsWriteResult {
  Written,
  Failed,        // nothing was applied; the same changes can be offered again
  StorageReset,  // the stored copy was lost (a damaged file moved aside) and is empty now: write everything
};

class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;
  // Every stored entry; called once, by the store that opens over this back-end.
  virtual std::vector<PrefsEntry> LoadAll() = 0;
  // One transaction: with clearFirst every stored entry goes first, then the changes in order. A key appears
  // at most once in the changes (the store sends each changed key once, with its latest value).
  virtual PrefsWriteResult Apply(bool clearFirst, std::span<const PrefsChange> changes) = 0;
  // For log lines: "file '...'" or "memory".
  virtual std::string Describe() const = 0;
  // Why the last Apply failed.
  virtual std::string LastError() const { return {}; }
};

// The platform's lasting back-end for the store kept at `path`: an SQLite file natively, the browser's own
// storage (under a name made from the path) in a browser. Never null; a back-end that cannot open reports
// it through LoadAll and Apply as the store expects.
std::unique_ptr<PrefsBackend> OpenLastingPrefsBackend(const std::string& path);

}  // namespace sk
