#pragma once

#include <functional>

class QDialog;

// How the window shows its modal dialogs: exec() in the program, a script in tests. Tests set
// a runner that fills the dialog's controls and answers OK or Cancel without an event loop of
// its own, so no test waits for a person.
//
// The window calls Current().Run(dialog) wherever it would call dialog.exec(). User-interface
// thread only.
class TDialogRunner {
 public:
  virtual ~TDialogRunner() = default;
  // Shows `dialog` modally; true when it ended with OK.
  virtual bool Run(QDialog& dialog) = 0;

  static TDialogRunner& Current();
  // Makes `runner` the current one (null: the exec() runner); returns the previous one (null
  // when that was the exec() runner).
  static TDialogRunner* SetCurrent(TDialogRunner* runner);
};

// A runner that answers through a function, and the current runner while it lives.
class TScriptedDialogRunner : public TDialogRunner {
 public:
  using TScript = std::function<bool(QDialog& dialog)>;
  explicit TScriptedDialogRunner(TScript script);
  ~TScriptedDialogRunner() override;
  TScriptedDialogRunner(const TScriptedDialogRunner&) = delete;
  TScriptedDialogRunner& operator=(const TScriptedDialogRunner&) = delete;

  bool Run(QDialog& dialog) override;
  int Runs() const { return RunCount; }

 private:
  TScript Script;
  TDialogRunner* Previous;
  int RunCount = 0;
};
