// The JSON library's value type declared, not defined: for headers whose functions take a parsed document
// (asset readers), so that including them does not parse the whole library.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace sk {

using Json = nlohmann::json;

}  // namespace sk
