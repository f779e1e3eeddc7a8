#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QSpinBox;
class TDrumPattern;

// The editors of the current pattern: name, tempo, beats, beat type and steps per beat.
//
// Only what the user does is reported, never what Show writes (PropertyEditsArmed is down
// while it writes). The name is reported keystroke by keystroke. Beats and steps per beat
// change the pattern's length and drop the hits past a new end, so they are reported only when
// committed (Enter, leaving the field, an arrow or wheel step): typing 12 over 4 never passes
// through 1. Tempo is reported keystroke by keystroke while nothing plays, and only when
// committed while something does (a playing clock restarts with every change).
//
// Each report carries an editing session: the reports of one run of typing in one field, up
// to its commit, share it, so they can be undone as one step.
//
// A number typed but not yet applied looks different (italic on a pale yellow ground) until it
// is committed or replaced, so a field never looks applied when it is not. A tempo typed but
// not committed when another pattern is shown (the song moved on while it played) is applied
// to the pattern it was typed for, instead of being lost.
class TPatternProperties : public QWidget {
  Q_OBJECT
 public:
  static constexpr int MaxNameLength = 32;

  explicit TPatternProperties(QWidget* parent = nullptr);

  // Writes the pattern's values into the editors; null empties and disables them.
  void Show(const TDrumPattern* pattern, int patternIndex);
  // Beats and steps per beat are disabled while playback is locked, and tempo waits for
  // commits then.
  void SetMetreEditsEnabled(bool enabled);

  QLineEdit* NameEdit() const { return Name; }
  QSpinBox* TempoEdit() const { return Tempo; }
  QSpinBox* BeatsEdit() const { return Beats; }
  QComboBox* BeatTypeCombo() const { return BeatType; }
  QSpinBox* StepsPerBeatEdit() const { return StepsPerBeat; }
  // The edit shows a number that is not its applied value (typed, not yet committed).
  static bool ShowsUncommittedText(const QSpinBox& edit);

 signals:
  void NameEdited(const QString& name, int session);
  void TempoEdited(int tempo, int session);
  void BeatsEdited(int beats, int session);
  void BeatTypeEdited(int beatType, int session);
  void StepsPerBeatEdited(int stepsPerBeat, int session);
  // A tempo typed for pattern `patternIndex`, committed because another pattern is shown now.
  // Posted: it arrives after the editors show the new pattern.
  void TempoLeftUncommitted(int patternIndex, int tempo, int session);

 private:
  QSpinBox* NewNumberEdit(const char* objectName, const char* label, int top, int maximum);
  void UpdateEnabled();
  void EndSession() { ++Session; }
  void ShowCommitState(QSpinBox& edit);
  void CommitTempoLeftBehind();

  QLineEdit* Name;
  QSpinBox* Tempo;
  QSpinBox* Beats;
  QComboBox* BeatType;
  QSpinBox* StepsPerBeat;
  bool PropertyEditsArmed = true;
  bool HasPattern = false;
  bool MetreEditsEnabled = true;
  int ShownPattern = -1;
  int Session = 1;
};
