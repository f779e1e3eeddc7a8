/*
 * Turns a file request into a Qt file dialog over Parent and returns the chosen path, or nothing
 * when cancelled.
 */
#include "app/window/FileDialogChooser.h"

#include <QFileDialog>

std::optional<std::string> TFileDialogChooser::Choose(const TRequest& request) {
  // Only opening a song and importing MIDI demand an existing file; every other kind is a save.
  const bool open = request.Kind == TKind::OpenSong || request.Kind == TKind::ImportMidi;
  QFileDialog dialog(Parent, QString::fromStdString(request.Title));
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromStdString(request.Filter));
  dialog.setDefaultSuffix(QString::fromStdString(request.DefaultSuffix));
  // The command asks about overwriting in its own words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!request.FileName.empty()) dialog.selectFile(QString::fromStdString(request.FileName));
  // Accepted with nothing selected counts as cancelled; otherwise the first selected file is
  // returned.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst().toStdString();
}
