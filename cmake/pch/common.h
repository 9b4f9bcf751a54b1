// Precompiled for every library target: the standard and third-party headers that nearly every file
// reaches through the engine's core headers, parsed once per target instead of once per file. The JSON
// library is not among them: only the files that read or write data files include it.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
