#include "graphics/ColorRef.h"

#include <array>

namespace {

// The classic default system colours, by system colour index (0x00BBGGRR as stored).
constexpr std::array<std::uint32_t, 31> kSystemColors = {
    0xC8C8C8,  // scroll bar
    0xA56E3A,  // desktop
    0xD1B499,  // active caption
    0xDBCDBF,  // inactive caption
    0xF0F0F0,  // menu
    0xFFFFFF,  // window
    0x646464,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0x000000,  // caption text
    0xB4B4B4,  // active border
    0xFCF7F4,  // inactive border
    0xABABAB,  // application workspace
    0xFF9933,  // highlight
    0xFFFFFF,  // highlight text
    0xF0F0F0,  // button face
    0xA0A0A0,  // button shadow
    0x6D6D6D,  // gray text
    0x000000,  // button text
    0x000000,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x696969,  // 3D dark shadow
    0xE3E3E3,  // 3D light
    0x000000,  // info text
    0xE1FFFF,  // info background
    0xB5B5B5,  // (unused index 25)
    0xCC6600,  // hot light
    0xEAD1B9,  // gradient active caption
    0xF2E4D7,  // gradient inactive caption
    0xFF9933,  // menu highlight
    0xF0F0F0,  // menu bar
};

QColor FromRgbValue(std::uint32_t v) {
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

}  // namespace

QColor ColorFromColorRef(std::uint32_t colorRef) {
  if (!IsFlaggedColorRef(colorRef)) return FromRgbValue(colorRef);
  if ((colorRef >> 24) >= 0x80) {
    const std::uint32_t index = colorRef & 0xFF;
    if (index < kSystemColors.size()) return FromRgbValue(kSystemColors[index]);
  }
  return QColor(0, 0, 0);
}

std::uint32_t ColorRefFromColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
         (static_cast<std::uint32_t>(rgb.blue()) << 16);
}
