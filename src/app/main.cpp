// ruxbeat: the drum machine's window. The optional first argument names a song to open.
#include <optional>
#include <string>

#include <QApplication>

#include "app/dialogs/MessageBoxPrompt.h"
#include "app/window/MainForm.h"
#include "app/window/QuitOnSignals.h"
#include "app/window/WindowLook.h"
#include "audio/AudioStartup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Ruxbeat");
  QApplication::setApplicationName("Ruxbeat");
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
  quitOnSignals.Watch(window);
  // Start-up completes either way; without sound the program then ends.
  const int status = audioReady ? QApplication::exec() : 1;
  TPrompt::SetCurrent(nullptr);
  return status;
}
