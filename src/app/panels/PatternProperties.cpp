/*
 * Holds the five editors of the current pattern and turns the user's edits into signals tagged
 * with an editing session number. Show writes a pattern's values with reporting switched off, ends
 * the session when another pattern appears, and first posts any tempo that was typed but never
 * applied. Each number edit restyles itself whenever its text and its applied value differ.
 * SetMetreEditsEnabled and UpdateEnabled together decide which editors accept input.
 */
#include "app/panels/PatternProperties.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QSpinBox>

#include "model/DrumPattern.h"

namespace {

constexpr int LabelLeft = 12;
constexpr int EditLeft = 110;
constexpr int RowHeight = 21;
constexpr int NumberWidth = 64;
// The combo's items hold these values as item data, so Show finds a pattern's beat type with
// findData. A value not in this list leaves the combo showing nothing.
constexpr int BeatTypes[] = {1, 2, 4, 8, 16};

}  // namespace

TPatternProperties::TPatternProperties(QWidget* parent) : QWidget(parent) {
  auto* nameLabel = new QLabel("Name:", this);
  nameLabel->setGeometry(LabelLeft, 28, EditLeft - LabelLeft, RowHeight);
  Name = new QLineEdit(this);
  Name->setObjectName("PatternNameEdit");
  Name->setMaxLength(MaxNameLength);
  Name->setGeometry(EditLeft, 28, 128, RowHeight);
  nameLabel->setBuddy(Name);
  connect(Name, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (PropertyEditsArmed && HasPattern) emit NameEdited(text, Session);
  });
  // Raising the session here means the next run of typing in any field gets a new session number,
  // so it becomes its own undo step.
  connect(Name, &QLineEdit::editingFinished, this, [this] { EndSession(); });

  Tempo = NewNumberEdit("PatternTempoEdit", "Tempo (bpm)", 60, TDrumPattern::MaxTempo);
  connect(Tempo, &QSpinBox::valueChanged, this, [this](int value) {
    if (PropertyEditsArmed && HasPattern) emit TempoEdited(value, Session);
  });

  Beats = NewNumberEdit("PatternBeatsEdit", "Beats", 92, TDrumPattern::MaxBeats);
  // Without keyboard tracking, valueChanged fires only on Enter, on focus loss or on an arrow or
  // wheel step. Typing 12 over 4 therefore never reports 1.
  Beats->setKeyboardTracking(false);
  connect(Beats, &QSpinBox::valueChanged, this, [this](int value) {
    if (PropertyEditsArmed && HasPattern) emit BeatsEdited(value, Session);
  });

  auto* beatTypeLabel = new QLabel("Beat type", this);
  beatTypeLabel->setGeometry(LabelLeft, 124, EditLeft - LabelLeft, RowHeight);
  BeatType = new QComboBox(this);
  BeatType->setObjectName("PatternBeatTypeCombo");
  BeatType->setEditable(false);
  for (int beatType : BeatTypes) BeatType->addItem(QString::number(beatType), beatType);
  BeatType->setCurrentIndex(0);
  BeatType->setGeometry(EditLeft, 124, NumberWidth, RowHeight);
  beatTypeLabel->setBuddy(BeatType);
  // activated fires only for the user's picks, never for setCurrentIndex. A pick is a finished
  // edit, so the session ends straight after the report.
  connect(BeatType, &QComboBox::activated, this, [this](int index) {
    if (PropertyEditsArmed && HasPattern && index >= 0) {
      emit BeatTypeEdited(BeatType->itemData(index).toInt(), Session);
      EndSession();
    }
  });

  StepsPerBeat = NewNumberEdit("PatternStepsPerBeatEdit", "Steps per beat", 156,
                               TDrumPattern::MaxStepsPerBeat);
  StepsPerBeat->setKeyboardTracking(false);
  connect(StepsPerBeat, &QSpinBox::valueChanged, this, [this](int value) {
    if (PropertyEditsArmed && HasPattern) emit StepsPerBeatEdited(value, Session);
  });
  UpdateEnabled();
}

QSpinBox* TPatternProperties::NewNumberEdit(const char* objectName, const char* label, int top,
                                            int maximum) {
  auto* caption = new QLabel(label, this);
  caption->setGeometry(LabelLeft, top, EditLeft - LabelLeft, RowHeight);
  // A spin box takes only digits within its range, typed or pasted alike.
  auto* edit = new QSpinBox(this);
  edit->setObjectName(objectName);
  edit->setRange(1, maximum);
  edit->setGeometry(EditLeft, top, NumberWidth, RowHeight);
  caption->setBuddy(edit);
  // Ending the session on commit closes the undo step. Keystrokes typed after Enter start a new
  // one.
  connect(edit, &QSpinBox::editingFinished, this, [this] { EndSession(); });
  // The editor's own text: the spin box reports its text only when it applies it.
  connect(edit->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
          [this, edit] { ShowCommitState(*edit); });
  // The restyle follows both the typed text and the applied value, so it clears as soon as either
  // one catches up with the other.
  connect(edit, &QSpinBox::valueChanged, this, [this, edit] { ShowCommitState(*edit); });
  return edit;
}

bool TPatternProperties::ShowsUncommittedText(const QSpinBox& edit) {
  // An emptied field has nothing applied either; a disabled or cleared one shows no pattern.
  return edit.isEnabled() && edit.cleanText() != QString::number(edit.value());
}

// The "uncommitted" property remembers the look that was last applied, so the font and palette are
// only rewritten when the state flips. An unset property reads as false, so a fresh edit that is
// already committed is left alone.
void TPatternProperties::ShowCommitState(QSpinBox& edit) {
  const bool uncommitted = ShowsUncommittedText(edit);
  if (edit.property("uncommitted").toBool() == uncommitted) return;
  edit.setProperty("uncommitted", uncommitted);
  QFont font = edit.font();
  font.setItalic(uncommitted);
  edit.setFont(font);
  QPalette palette = edit.palette();
  palette.setColor(QPalette::Base,
                   uncommitted ? QColor(255, 244, 196) : this->palette().color(QPalette::Base));
  edit.setPalette(palette);
}

void TPatternProperties::CommitTempoLeftBehind() {
  // A tempo counts as left behind only if the text parses and lies within the edit's range. With
  // value 120 and "90" typed, 90 is posted. With "" or "0" typed, nothing is posted.
  if (!HasPattern || ShownPattern < 0 || !ShowsUncommittedText(*Tempo)) return;
  bool ok = false;
  const int tempo = Tempo->cleanText().toInt(&ok);
  if (!ok || tempo < Tempo->minimum() || tempo > Tempo->maximum()) return;
  // The pattern index and session are captured now because Show changes ShownPattern and raises
  // Session right after this call. The queued call makes the signal arrive once the editors show
  // the new pattern.
  QMetaObject::invokeMethod(
      this,
      [this, pattern = ShownPattern, tempo, session = Session] {
        emit TempoLeftUncommitted(pattern, tempo, session);
      },
      Qt::QueuedConnection);
}

void TPatternProperties::Show(const TDrumPattern* pattern, int patternIndex) {
  // Disarming stops the setValue and setText calls below from being reported as user edits.
  PropertyEditsArmed = false;
  if (patternIndex != ShownPattern) {
    // This must run before the new values are written, because setValue replaces the typed tempo
    // text it reads.
    CommitTempoLeftBehind();
    EndSession();
  }
  // A null pattern records no index, so a later switch to any real pattern still counts as a
  // change.
  ShownPattern = pattern ? patternIndex : -1;
  HasPattern = pattern != nullptr;
  if (pattern) {
    const QString name = QString::fromStdString(pattern->Name);
    // Rewriting the same text would move the cursor of someone typing in the middle of it.
    if (Name->text() != name) Name->setText(name);
    for (auto [edit, value] :
         {std::pair{Tempo, pattern->Tempo.load()}, std::pair{Beats, pattern->Beats},
          std::pair{StepsPerBeat, pattern->StepsPerBeat}}) {
      edit->setValue(value);
      // After clear() the spin box would keep showing nothing for its old value.
      if (edit->text().isEmpty()) {
        // Nudging to a neighbouring value and back forces the text to redraw. At the maximum the
        // nudge goes down so that it stays within the range.
        edit->setValue(value == edit->maximum() ? value - 1 : value + 1);
        edit->setValue(value);
      }
    }
    BeatType->setCurrentIndex(BeatType->findData(pattern->BeatType.load()));
  } else {
    Name->clear();
    Tempo->clear();
    Beats->clear();
    StepsPerBeat->clear();
    BeatType->setCurrentIndex(-1);
  }
  // Enabled state is set before the restyle because ShowsUncommittedText reports disabled edits as
  // committed. Without this order, emptied fields would keep the yellow look.
  UpdateEnabled();
  for (QSpinBox* edit : {Tempo, Beats, StepsPerBeat}) ShowCommitState(*edit);
  PropertyEditsArmed = true;
}

void TPatternProperties::SetMetreEditsEnabled(bool enabled) {
  MetreEditsEnabled = enabled;
  // With tracking off, the tempo is reported only on commit while playback is locked.
  Tempo->setKeyboardTracking(enabled);
  UpdateEnabled();
}

void TPatternProperties::UpdateEnabled() {
  Name->setEnabled(HasPattern);
  Tempo->setEnabled(HasPattern);
  BeatType->setEnabled(HasPattern);
  // Name, tempo and beat type need only a pattern. Beats and steps per beat also need metre edits
  // to be allowed.
  Beats->setEnabled(HasPattern && MetreEditsEnabled);
  StepsPerBeat->setEnabled(HasPattern && MetreEditsEnabled);
}
