// The keys of the preference store and their storage names. Values are addressed by PrefsKey, never by free
// text; a key's member name is the name of its entry in the engine's key-value store.
#pragma once

#include "engine/serial/reflect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sk {

// SoundOn and VibrationOn are the player's switches of the settings page (1 on, 0 off). LevelReached is the
// text that names the level the stored Level counter stood for when it was written (game/flow/saved_level.h).
enum class PrefsKey : std::int32_t {
  MasterVolume = 0,
  MusicVolume = 1,
  Money = 2,
  Level = 3,
  SoundOn = 4,
  VibrationOn = 5,
  LevelReached = 6
};

// Which manager holds a key: the plain one or the hash-protected one.
enum class PrefsContainerType : std::int32_t { Open = 0, Encrypted = 1 };

enum class PrefsDataType : std::int32_t { Int = 0, Float = 1, String = 2, Bool = 3, Json = 4 };

// The member name ("Money"); a value that names no member becomes its decimal number ("7").
std::string StorageName(PrefsKey key);
// Exact, case-sensitive member name; false for anything else.
bool ParsePrefsKey(std::string_view name, PrefsKey& out);

}  // namespace sk

SK_ENUM(sk::PrefsKey, MasterVolume, MusicVolume, Money, Level, SoundOn, VibrationOn, LevelReached)
SK_ENUM(sk::PrefsContainerType, Open, Encrypted)
SK_ENUM(sk::PrefsDataType, Int, Float, String, Bool, Json)
