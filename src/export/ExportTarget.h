#pragma once

#include <string>

class TSong;

// Why an export of `song` must not write `fileName` (an absolute path), or "" when it may: the
// song's own file and the samples it plays are never overwritten (through links too), and only
// a regular file is ever replaced: "over" a device, a FIFO or a folder would put a file in its
// place (as root, /dev/null itself).
std::string ExportTargetRefusal(const TSong& song, const std::string& fileName);
