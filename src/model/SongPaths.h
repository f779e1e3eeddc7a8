#pragma once

#include <optional>
#include <string>

class TFolderListings;

// Sample paths in song files. They are stored with "\" separators and relative to the song's
// folder, as a Windows program writes them, so songs move between the two kinds of system.
// Here there are no drives: every absolute path is on the same one.

// `fileName` relative to `folder` (ending in "/"): the leading folders both share are dropped
// (compared ignoring case, since a Windows reader treats them so, but only when they are the
// same folder on this disk), each remaining level of `folder` becomes "..\", then the rest of
// `fileName`. With an empty folder or a relative file name, the path is kept whole.
std::string StoredSamplePath(const std::string& fileName, const std::string& folder);

// The full normalised path a stored path names, taken from `folder` (ending in "/"). Where
// there are no drives, a Windows drive or network path ("C:\...", "\\server\...") cannot exist
// and comes back as stored. An empty stored path gives an empty result.
std::string ResolveStoredPath(const std::string& stored, const std::string& folder);

// True for the stored Windows drive and network paths that ResolveStoredPath keeps as stored,
// where they cannot exist (never on Windows, where they are ordinary absolute paths).
bool IsForeignAbsolutePath(const std::string& stored);

// The file-name part of a resolved or stored path, after the last "/" or "\".
std::string PathFileName(const std::string& path);

// `path` when it exists; otherwise an existing path that differs from it only in letter case,
// looked up folder by folder (songs made on Windows say "Kick.WAV" for "kick.wav"); otherwise
// nothing. `path` must be absolute. The search reads a bounded number of folders, through
// `listings` when given (so that many lookups in one load read each folder once).
std::optional<std::string> FindIgnoringCase(const std::string& path,
                                            TFolderListings* listings = nullptr);
