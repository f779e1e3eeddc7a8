// ruxbeat: the drum machine's window. The optional first argument names a song to open.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/dialogs/MessageBoxPrompt.h"
#include "app/logic/WindowCommandLine.h"
#include "app/recovery/Autosaver.h"
#include "app/recovery/RecoverySlot.h"
#include "app/window/ApplicationIcon.h"
#include "app/window/MainForm.h"
#include "app/window/QuitOnSignals.h"
#include "app/window/WindowLook.h"
#include "audio/AudioStartup.h"

int main(int argc, char** argv) {
  // --help and --version answer before the toolkit looks for a display.
  if (const std::optional<std::string> answer =
          TWindowCommandLine::Answer(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fputs(answer->c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Ruxbeat");
  QApplication::setApplicationName("Ruxbeat");
  QApplication::setWindowIcon(TApplicationIcon::Icon());
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(TApplicationIcon::DesktopId());
  // Message boxes shown before the window exists look like the rest of the program.
  QApplication::setFont(WindowFont());

  // Told to quit by the system, the window closes as it would for the user, asking nothing;
  // a capture file the output writes from the next line on is completed.
  TQuitOnSignals quitOnSignals;

  // Questions and messages as message boxes, from the first one on.
  TMessageBoxPrompt prompt;
  TPrompt::SetCurrent(&prompt);

  // The output opens before any window: without it nothing could sound, and the user is told
  // why before the window appears.
  const bool audioReady = InitAudio();

  std::optional<std::string> songFile;
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) songFile = arguments.at(1).toStdString();

  TRX_MainForm window(songFile);
  prompt.SetParent(&window);
  window.show();
  // The "No" a signal answers to the save question must not cost the unsaved work: its
  // recovery snapshot is kept for the next start. A second signal ends the program at once,
  // taking the snapshot's lock with it (the snapshot stays, to be offered).
  quitOnSignals.Watch(
      window, [&window] { window.Autosaver().KeepForRecovery(); },
      [&window] {
        const TRecoverySlot* slot = window.Autosaver().Slot();
        return slot ? std::vector<std::string>{TRecoverySlot::LockName(slot->Path())}
                    : std::vector<std::string>{};
      });
  // Unsaved work of windows that ended without saving is offered once the window is up.
  QTimer::singleShot(0, &window, [&window] { window.OfferRecovery(); });
  // Start-up completes either way; without sound the program then ends.
  const int status = audioReady ? QApplication::exec() : 1;
  TPrompt::SetCurrent(nullptr);
  return status;
}
