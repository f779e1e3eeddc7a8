#pragma once

#include <string>

// Where an export reports its progress, line by line: the GUI's log window, or the terminal
// of the command line. Marks such as "OK" and "failed!" are appended to the last line as they
// become known, without a space.
class TExportLog {
 public:
  virtual ~TExportLog() = default;

  // The export starts; the log is shown.
  virtual void Open() {}
  virtual void AddLine(const std::string& line) = 0;
  virtual void AppendToLast(const std::string& text) = 0;
  // The export has ended. A window may linger here (the GUI keeps its log up for two seconds so
  // that the outcome can be read); nothing is written after it.
  virtual void Close() {}
};
