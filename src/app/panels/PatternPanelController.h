#pragma once

#include <QObject>
#include <functional>
#include <memory>

class TColumnFitter;
class TPatternCommands;
class TRX_MainForm;

// Brings the pattern list, the pattern property editors and the song name edit to life: shows
// the song in them, makes the pattern the user picks in the list the current one, opens the
// list's popup menu, and turns the user's edits and the Add pattern, Add copy of current
// pattern and Delete pattern commands into steps of the undo history.
class TPatternPanelController : public QObject {
  Q_OBJECT
 public:
  // `cancelPendingCut` runs before patterns are added or deleted.
  TPatternPanelController(TRX_MainForm& window, std::function<void()> cancelPendingCut);
  ~TPatternPanelController() override;

  // The window's refreshes: the list's rows and selection; the current pattern's values in
  // the editors; the song's name in its edit.
  void RefreshPatternList();
  void ShowPatternProperties();
  void ShowSongName();

  TPatternCommands& Commands() { return *PatternCommands; }

 private:
  void ConnectList();
  void ConnectEditors();
  void ConnectActions();

  TRX_MainForm& Window;
  std::unique_ptr<TPatternCommands> PatternCommands;
  TColumnFitter* Columns;  // owned by the list
  int SongNameSession = 1;
};
