#pragma once

#include <optional>
#include <string>

#include "app/dialogs/TiledDialog.h"
#include "app/recovery/RecoverySession.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class TFileChooser;

// "Recover unsaved songs": shown at start-up when windows that are gone left snapshots of
// unsaved work. Lists each (song name, its file or "never saved", when it was last snapshot,
// how it stands to the file on the disk, the whole of it below the list) and offers, for the
// selected one:
// - "Recover": the song opens in the window once the dialog is closed; the window holds one
//   song, so the others stay listed to be saved, discarded or kept for later;
// - "Save as...": saves the song to a file chosen in the save dialog and removes the snapshot;
// - "Discard": after one question (No unless Yes is chosen), removes the snapshot for good;
// - "Later": keeps the snapshot for the next start.
// "Close" (or closing the dialog) keeps the ones left for later; the dialog closes by itself
// once every one is answered. The Save-as questions go through TPrompt::Current(); the Discard
// question is a message box of its own, whose default button is No.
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
  // The session's index of the selected row's snapshot; -1 when none is selected.
  int SelectedIndex() const;
  void Fill();
  void UpdateButtons();
  // The snapshot of `path` was answered: its row goes, the next one is selected.
  void RemoveRow(const std::string& path);
  void CloseWhenEmpty();

  TRecoverySession& Session;
  TFileChooser& Files;
  int NumBackups;
  std::optional<TRecoverySession::TRecovered> Recovered;
  QTreeWidget* Rows = nullptr;
  QLabel* Details = nullptr;
  QLabel* Note = nullptr;
  QPushButton* RecoverButton = nullptr;
  QPushButton* SaveAsButton = nullptr;
  QPushButton* DiscardButton = nullptr;
  QPushButton* LaterButton = nullptr;
  QPushButton* CloseButton = nullptr;
};
