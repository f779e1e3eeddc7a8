#pragma once

#include <string>

// The file a typed or chosen sample path names, made absolute: a relative path is taken from
// `songFolder` (the current folder when the song has none yet). Empty, with `whyNot` saying
// why, when that is no regular file: loading a folder, a FIFO or a device would fail or block
// the window.
std::string CheckSampleFile(const std::string& path, const std::string& songFolder,
                            std::string& whyNot);
