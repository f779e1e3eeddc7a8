#pragma once

#include <optional>
#include <string>

// Where the document commands ask for a file name: the window answers with its standard file
// dialogs, tests from a script.
//
// Implementations must not ask about overwriting an existing file (for QFileDialog: the option
// QFileDialog::DontConfirmOverwrite): the caller asks that question itself, in its own words,
// and a second question would only be noise.
class TFileChooser {
 public:
  enum class TKind {
    OpenSong,    // an existing song file; the open dialog
    SaveSongAs,  // the song's new file; the save dialog
    ExportWav,   // the WAV file of an export; the dialog titled "Export to WAV"
    ExportMidi,  // the MIDI file of an export; the dialog titled "Export to MIDI"
    ImportMidi,  // an existing MIDI file to import; an open dialog
  };

  struct TRequest {
    TKind Kind = TKind::OpenSong;
    std::string Title;          // empty: the toolkit's own title
    std::string Filter;         // in Qt's form, e.g. "Ruxbeat songs (*.rx)"
    std::string DefaultSuffix;  // without the dot, e.g. "rx"
    // The name the dialog shows at first (a bare name or a path). The caller keeps what was
    // chosen last, so the dialog needs no memory of its own.
    std::string FileName;
  };

  virtual ~TFileChooser() = default;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> Choose(const TRequest& request) = 0;
};
