#pragma once

#include <string>
#include <string_view>

// Song files hold 8-bit Windows-1252 text; in memory text is UTF-8.
//
// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 control of the same number and encode back
// to it, so every byte string survives a round trip unchanged.

// Each byte becomes its character in UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);
// A character Windows-1252 cannot hold, and every byte of malformed UTF-8, becomes "?".
std::string Utf8ToCp1252(std::string_view text);
