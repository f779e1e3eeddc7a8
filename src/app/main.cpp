// ruxbeat: the drum machine's window. The optional first argument names a song to open.
#include <optional>
#include <string>

#include <QApplication>

#include "app/window/MainForm.h"
#include "app/window/WindowLook.h"
#include "audio/AudioStartup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Ruxbeat");
  QApplication::setApplicationName("Ruxbeat");
  // Message boxes shown before the window exists look like the rest of the program.
  QApplication::setFont(WindowFont());

  // The output opens before any window: without it nothing could sound, and the user is told
  // why before the window appears.
  const bool audioReady = InitAudio();

  std::optional<std::string> songFile;
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) songFile = arguments.at(1).toStdString();

  TRX_MainForm window(songFile);
  window.show();
  // Start-up completes either way; without sound the program then ends.
  if (!audioReady) return 1;
  return QApplication::exec();
}
