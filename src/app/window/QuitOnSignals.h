#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

class QWidget;

// Ends the program as a close of `window` would when the system asks it to (SIGTERM, SIGHUP,
// SIGINT): playback stops, the settings are written and the output is closed, so a capture
// file is complete. Nothing is asked on a signal: a question about unsaved changes is answered
// "No" unseen, and open dialogs are dismissed. A second signal ends the program at once (an
// export the first one waits for is not finished): what it would leave half-written goes first,
// the unfinished export files and the files the window names as its leftovers.
//
// On Windows the system asks by ending the session (log off, shut down) or, for a program started
// from a console, by Ctrl+C, Ctrl+Break or closing that console.
//
// The signal only marks a pipe (on Windows: an event); the close runs on the window's thread from
// the event loop, so the handlers can be installed before the window exists (a signal during
// start-up is then handled once the event loop runs). One instance at a time; the previous
// handlers come back when it goes.
class TQuitOnSignals : public QObject {
  Q_OBJECT

 public:
  // `quit` runs after the window has closed (by default the application's quit()).
  explicit TQuitOnSignals(std::function<void()> quit = {});
  ~TQuitOnSignals() override;
  TQuitOnSignals(const TQuitOnSignals&) = delete;
  TQuitOnSignals& operator=(const TQuitOnSignals&) = delete;

  // The window a signal closes; after a signal that came before it, it closes once the event
  // loop runs. `beforeClose` runs first, on the window's thread (keeping unsaved work).
  // `leftovers` names the files the window holds that a second signal removes (its lock): asked
  // now and again at the first signal, on the window's thread.
  using TLeftovers = std::function<std::vector<std::string>()>;
  void Watch(QWidget& window, std::function<void()> beforeClose = {}, TLeftovers leftovers = {});
  // What a signal does, run on the window's thread.
  void CloseWithoutQuestions();

 private:
  class TSilentPrompt;
  // The platform's part (QuitOnSignals_posix.cpp, QuitOnSignals_windows.cpp): installs the
  // handlers and a notifier that calls CloseWithoutQuestions() on the window's thread; removes
  // them again.
  void StartWatching();
  void StopWatching();
  // Where the platform's handler finds `paths` (kept without allocating: a handler may not).
  static void KeepLeftovers(const std::vector<std::string>& paths);
  void NoteLeftovers();

  QPointer<QWidget> Window;
  std::function<void()> Quit;
  std::function<void()> BeforeClose;
  TLeftovers Leftovers;
  QObject* Notifier = nullptr;
  std::unique_ptr<TSilentPrompt> Silent;
  bool Closing = false;
};
