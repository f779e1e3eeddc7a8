#pragma once

#include <string>

// An output name from the command line made absolute from the folder the command was started
// in (loading a song changes the working folder), as UTF-8. A name that is absolute already is
// kept as given, so a device named in Windows' device namespace ("\\.\NUL") stays a device
// rather than becoming a file of that name in the current folder.
std::string AbsoluteOutputName(const std::string& name);
