// The JSON library, for the files that read or write data files (and only those): its value type as sk::Json.
#pragma once

#include <nlohmann/json.hpp>

namespace sk {

using Json = nlohmann::json;

}  // namespace sk
