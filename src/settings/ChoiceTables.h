#pragma once

#include <array>
#include <cstdint>

#include "settings/ExportSettingsType.h"

// The settings store row indexes into these tables, never the values, so rows are only ever
// appended: a reordering would silently change what stored settings mean.

inline constexpr std::array<ExportSettingsType, 4> ExportSamplingRateTable{{
    {"44100 Hz", 44100},
    {"48000 Hz", 48000},
    {"88200 Hz", 88200},
    {"96000 Hz", 96000},
}};

inline constexpr std::array<ExportSettingsType, 2> ExportChannelNumTable{{
    {"Mono", 1},
    {"Stereo", 2},
}};

// Mixer flags of an export run: a decode-only mixer (0x200000) that ends with its last input
// (0x10000), plus the float flag for 32-bit float samples; without it samples are 16-bit.
inline constexpr std::int32_t ExportSampleFloatFlag = 0x100;

inline constexpr std::array<ExportSettingsType, 2> ExportBitDepthTable{{
    {"16bit", 0x210000},
    {"32bit", 0x210000 | ExportSampleFloatFlag},
}};

// Value: the largest timing deviation of a hit, in milliseconds.
inline constexpr std::array<ExportSettingsType, 5> ExportHumanizingTable{{
    {"Machine", 0},
    {"Near perfect", 1},
    {"Joe average", 3},
    {"Beginner", 10},
    {"Dilettante", 20},
}};

// Value: the number of backup copies kept when a song is saved over an existing file.
inline constexpr std::array<ExportSettingsType, 6> BackupsTable{{
    {"Disabled", 0},
    {"1", 1},
    {"2", 2},
    {"3", 3},
    {"4", 4},
    {"5", 5},
}};
