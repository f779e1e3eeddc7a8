#pragma once

#include <string>
#include <string_view>

// Text from songs and the file system (song, pattern and instrument names, paths) as it may be
// printed: every control character, C0 or C1, and every byte that is not part of valid UTF-8
// becomes "?", so that a name holding ESC[2J cannot clear the screen or fake a line.
std::string TerminalText(std::string_view text);

// A message box's text as lines: its line breaks (CR, or CR LF) become LF, and everything else
// is made safe as by TerminalText.
std::string TerminalMessage(std::string_view text);
