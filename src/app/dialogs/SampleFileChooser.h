#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

// Where the instrument dialog asks for a sample file: the open-file dialog titled "Sample file
// name" in the program, a script in tests. User-interface thread only.
class TSampleFileChooser {
 public:
  virtual ~TSampleFileChooser() = default;
  // The chosen file, or nothing when the user cancelled. `current` is the row's text.
  virtual std::optional<std::string> Choose(QWidget* parent, const std::string& current) = 0;

  static TSampleFileChooser& Current();
  // Makes `chooser` the current one (null: the file dialog); returns the previous one.
  static TSampleFileChooser* SetCurrent(TSampleFileChooser* chooser);
};

// A chooser that answers through a function, and the current chooser while it lives.
class TScriptedSampleFileChooser : public TSampleFileChooser {
 public:
  using TScript = std::function<std::optional<std::string>(const std::string& current)>;
  explicit TScriptedSampleFileChooser(TScript script);
  ~TScriptedSampleFileChooser() override;
  TScriptedSampleFileChooser(const TScriptedSampleFileChooser&) = delete;
  TScriptedSampleFileChooser& operator=(const TScriptedSampleFileChooser&) = delete;

  std::optional<std::string> Choose(QWidget* parent, const std::string& current) override;

 private:
  TScript Script;
  TSampleFileChooser* Previous;
};
