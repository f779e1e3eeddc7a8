#pragma once

#include <QStringList>

#include "app/dialogs/TiledDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;

// "Song sequence entry settings": which pattern a sequence entry plays and how many times.
// Made once and reused; the caller sets PatternNames, EntryPatternIndex and EntryRepeats before
// each showing and reads the two values back after OK.
//
// Clicking a pattern takes it and ends the dialog with OK; "OK" takes the pattern list's current
// row however it was reached (keys or mouse). The repeats edit holds one to three digits and
// always a number of 1..999: what cannot be typed cannot be pasted either.
class TRX_EditPlaylistEntryForm : public TTiledDialog {
  Q_OBJECT

 public:
  static constexpr int MaxRepeatsLength = 3;

  explicit TRX_EditPlaylistEntryForm(QWidget* parent = nullptr);

  int EntryPatternIndex = 0;
  int EntryRepeats = 1;
  QStringList PatternNames;

  QListWidget* PatternListBox() const { return PatternList; }
  QLineEdit* RepeatsEdit() const { return Repeats; }
  QPushButton* OkButton() const { return Ok; }

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RepeatsEdited(const QString& text);

  QListWidget* PatternList;
  QLineEdit* Repeats;
  QPushButton* Ok;
};
