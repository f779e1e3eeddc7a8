#pragma once

#include <string>

#include "settings/SettingsType.h"

class QWidget;
class TSong;

// The text shown when an export did not write everything it should have.
inline constexpr const char* ExportFailedText = "Failed to export song!";

// Exports `song` to `fileName` with the export settings of `settings` while the log window
// shows every line and the progress as they come (the export runs on a worker thread; the
// log window is modal over `parent`). On failure "Failed to export song!" is shown through
// TPrompt::Current() while the log is still up; on success the log closes two seconds after
// the last line. Returns the exporter's result: 0 on success, -1 on failure. A song that is
// busy with a file or playing is refused with -1 before anything is shown.
int RunExportWithLog(QWidget* parent, TSong& song, const std::string& fileName,
                     const SettingsType& settings);
