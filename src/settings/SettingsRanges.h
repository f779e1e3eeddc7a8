#pragma once

#include "settings/SettingsType.h"

// The window may be placed anywhere a 16-bit window system coordinate reaches.
inline constexpr int MaxWindowCoordinate = 32767;
inline constexpr int MaxWindowExtent = 32767;

// `s` with every field in its range, as the program applies it:
// - a row index that names no row of its choice table becomes the default row (the row the
//   export and the backup count already used in its place, so a damaged store sounds the same);
// - Width and Height below 1 take their defaults, above MaxWindowExtent become that extent;
// - Left and Top are kept within +-MaxWindowCoordinate (a window off every screen is brought
//   back by PlaceOnScreens when the window is placed);
// - AutosaveDelay is kept within MinAutosaveDelay..MaxAutosaveDelay seconds;
// - a MidiOutputChannel outside 1..16 becomes the drum channel, 10.
SettingsType ClampedSettings(SettingsType s);
