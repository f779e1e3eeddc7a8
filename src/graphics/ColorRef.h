#pragma once

#include <QColor>
#include <cstdint>

// Instrument colours are stored as Windows colour values, 0x00BBGGRR: red in the lowest byte.
// They are converted only for drawing; the stored value is never rewritten.

// The colour to draw a stored value with. A value whose high byte is set is not an RGB colour:
// 0x80..0xFF in the high byte names a system colour (its index in the lowest byte), drawn with
// that colour's classic default; any other flagged value (the colour box's "default" marker,
// "none") is drawn black, as the colour box itself shows it.
QColor ColorFromColorRef(std::uint32_t colorRef);

// The stored value of a colour (its alpha is dropped).
std::uint32_t ColorRefFromColor(const QColor& color);

// True when the value carries a flag in its high byte instead of being plain RGB.
constexpr bool IsFlaggedColorRef(std::uint32_t colorRef) {
  return (colorRef >> 24) != 0;
}
