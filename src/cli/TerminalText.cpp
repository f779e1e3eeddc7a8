#include "cli/TerminalText.h"

#include <cstdint>

namespace {

// Length of the valid UTF-8 sequence starting at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = code << 6 | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  // C1 controls (U+0080..U+009F) act like ESC sequences on some terminals.
  if (code <= 0x9F) return 0;
  return length;
}

bool IsControl(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Appends `text` made safe; CR and CR LF become LF when `lineBreaks`.
void Append(std::string& out, std::string_view text, bool lineBreaks) {
  for (std::size_t at = 0; at < text.size();) {
    if (lineBreaks && text[at] == '\r') {
      out += '\n';
      at += at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    const std::size_t length = SequenceLength(text, at);
    if (length == 0 || (length == 1 && IsControl(text[at]))) {
      // A C1 control is two bytes in UTF-8, one "?" on the screen.
      const auto lead = static_cast<std::uint8_t>(text[at]);
      at += lead == 0xC2 && at + 1 < text.size() &&
                    (static_cast<std::uint8_t>(text[at + 1]) & 0xE0) == 0x80
                ? 2
                : 1;
      out += '?';
      continue;
    }
    out.append(text, at, length);
    at += length;
  }
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Append(out, text, false);
  return out;
}

std::string TerminalMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Append(out, text, true);
  return out;
}
