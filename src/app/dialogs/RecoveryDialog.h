#pragma once

#include <optional>

#include "app/dialogs/TiledDialog.h"
#include "app/recovery/RecoverySession.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class TFileChooser;

// "Recover unsaved songs": shown at start-up when windows that are gone left snapshots of
// unsaved work. Lists each (song name, its file or "never saved", when it was last snapshot,
// how it stands to the file on the disk) and offers, for the selected one:
// - "Recover": the dialog closes and the window opens that song, modified, under its own file
//   name; the snapshots not yet answered are kept for the next start;
// - "Save as...": saves the song to a file chosen in the save dialog and removes the snapshot;
// - "Discard": after one question, removes the snapshot for good;
// - "Later": keeps the snapshot for the next start.
// Closing the dialog keeps the rest for later. Questions go through TPrompt::Current().
class TRecoveryDialog : public TTiledDialog {
  Q_OBJECT
 public:
  TRecoveryDialog(TRecoverySession& session, TFileChooser& files, int numBackups,
                  QWidget* parent = nullptr);

  // The song to open after "Recover"; nothing otherwise.
  std::optional<TRecoverySession::TRecovered> TakeRecovered() { return std::move(Recovered); }

  // The four answers for the selected row (what the buttons do).
  void RecoverSelected();
  void SaveSelectedAs();
  void DiscardSelected();
  void KeepSelectedForLater();

  QTreeWidget& List() const { return *Rows; }

 private:
  int SelectedRow() const;
  void Fill();
  void UpdateButtons();
  void CloseWhenEmpty();

  TRecoverySession& Session;
  TFileChooser& Files;
  int NumBackups;
  std::optional<TRecoverySession::TRecovered> Recovered;
  QTreeWidget* Rows = nullptr;
  QPushButton* RecoverButton = nullptr;
  QPushButton* SaveAsButton = nullptr;
  QPushButton* DiscardButton = nullptr;
  QPushButton* LaterButton = nullptr;
};
