#pragma once

#include <QString>
#include <QUndoCommand>

class TMainFormLogic;
class TSong;

// Base of every undoable edit of the song, pushed on the main window's undo stack through
// TMainFormLogic::Push. The first redo() is the edit itself.
//
// To add an edit: derive, do the change in Apply and take it back in Revert, both through the
// model (so its rules and locks hold), and name the views it touches. Refer to patterns and
// tracks by index, never by pointer: the song replaces them. An Apply that finds nothing to
// change calls SetNothingChanged(), and the stack drops the command without marking the song
// modified.
class TSongCommand : public QUndoCommand {
 public:
  enum TView : unsigned {
    PatternGrid = 1,
    PatternList = 2,
    SongSequenceList = 4,
    InstrumentList = 8,
    // Not a view: the caption, which shows the song's name while it has no file.
    Caption = 16,
  };

  TSongCommand(TMainFormLogic& logic, const QString& text, unsigned views);

  void redo() final;
  void undo() final;

 protected:
  virtual void Apply(TSong& song) = 0;
  virtual void Revert(TSong& song) = 0;
  // From the first Apply only: the edit changed nothing.
  void SetNothingChanged() { setObsolete(true); }
  // From the first Apply only: the edit changed the song in a way this command cannot take
  // back. The song counts as modified and the undo history is dropped.
  void SetIrreversible();

  TMainFormLogic& Logic;

 private:
  unsigned Views;
};
