// Preference values as the text a browser's key-value storage keeps: "i:42", "f:0.5" (the shortest text
// that reads back as the same float), "s:any text". The same keys and types as the SQLite file, so a value
// reads back as exactly what was written.
#pragma once

#include "engine/prefs/prefs_backend.h"

#include <optional>
#include <string>
#include <string_view>

namespace sk {

std::string PrefsValueToText(const PrefsValue& value);
// Nothing for text that no PrefsValueToText made (an unknown tag, a number out of range, trailing text).
std::optional<PrefsValue> PrefsValueFromText(std::string_view text);

}  // namespace sk
