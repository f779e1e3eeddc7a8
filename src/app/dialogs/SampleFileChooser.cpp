/*
 * Keeps one installed chooser in a file-scope pointer; Current() returns it, or a function-local
 * open-file dialog when none is installed. A scripted chooser installs itself when built and puts
 * back the one it replaced when destroyed, so scripted choosers nested in tests unwind in reverse
 * order.
 */
#include "app/dialogs/SampleFileChooser.h"

#include <QFileDialog>

namespace {

class TSampleFileDialog : public TSampleFileChooser {
 public:
  std::optional<std::string> Choose(QWidget* parent, const std::string& current) override {
    QFileDialog dialog(parent, "Sample file name");
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter("Audio files (*.wav *.mp3 *.ogg *.WAV *.MP3 *.OGG)");
    if (!current.empty()) dialog.selectFile(QString::fromStdString(current));
    // A dialog closed without accepting, or accepted with no file selected, counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
  }
};

TSampleFileChooser* Installed = nullptr;

}  // namespace

TSampleFileChooser& TSampleFileChooser::Current() {
  static TSampleFileDialog fileDialog;
  return Installed ? *Installed : fileDialog;
}

TSampleFileChooser* TSampleFileChooser::SetCurrent(TSampleFileChooser* chooser) {
  // Returns the pointer it replaced, which is null while the file dialog was in use.
  return std::exchange(Installed, chooser);
}

// Members initialise in declaration order, so Script is in place before SetCurrent makes this
// chooser current.
TScriptedSampleFileChooser::TScriptedSampleFileChooser(TScript script)
    : Script(std::move(script)), Previous(SetCurrent(this)) {}

TScriptedSampleFileChooser::~TScriptedSampleFileChooser() {
  SetCurrent(Previous);
}

std::optional<std::string> TScriptedSampleFileChooser::Choose(QWidget*,
                                                              const std::string& current) {
  return Script(current);
}
