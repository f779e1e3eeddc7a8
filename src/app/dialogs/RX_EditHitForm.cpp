/*
 * Edits one drum hit, EditedHit, either as a single hit with one velocity or as a tuplet of up to
 * nine velocities whose pattern length and hit count are set by sliders. LoadControls is the one
 * place that copies EditedHit into the widgets and reconnects the user-edit signals for the
 * current kind. Every handler writes back into EditedHit, and the radio buttons reshape the hit
 * and then call LoadControls again. Handlers are disconnected before each reload and on hide, so
 * the form's own setText and setValue calls never feed back into the hit.
 */
#include "app/dialogs/RX_EditHitForm.h"

#include <algorithm>
#include <utility>

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QToolButton>

#include "app/panels/UpDown.h"
#include "model/RuxbeatGlobal.h"

namespace {

QLabel* NewLabel(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QLatin1String(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

// A velocity edit: digits only, at most three, so that neither typing nor pasting gets
// anything else in.
QLineEdit* NewVelocityEdit(QWidget* parent, const QString& name, int left, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(left, top, 24, 21);
  edit->setMaxLength(3);
  // The pattern accepts an empty text, so the edit can be cleared while typing. Keeping the value
  // within range is left to the handlers and the up-down.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
  return edit;
}

QLineEdit* NewReadOnlyEdit(QWidget* parent, const char* name, int left, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(left, top, 16, 21);
  edit->setReadOnly(true);
  edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

QSlider* NewTrackBar(QWidget* parent, const char* name, int top, int min, int max) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QLatin1String(name));
  // Every slider sits at x = 231 with the same width, so the two line up under each other.
  bar->setGeometry(231, top, 102, 30);
  bar->setRange(min, max);
  bar->setSingleStep(1);
  // A page step and tick interval of 1 mean a click on the groove moves one position, and every
  // position has a tick.
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  return bar;
}

// Sets the text only when it differs: rewriting an unchanged text would move the caret.
void ShowNumber(QLineEdit* edit, int value) {
  const QString text = QString::number(value);
  if (edit->text() != text) edit->setText(text);
}

}  // namespace

TRX_EditHitForm::TRX_EditHitForm(QWidget* parent) : TTiledDialog(parent) {
  setObjectName(QStringLiteral("RX_EditHitForm"));
  setWindowTitle(QStringLiteral("Hit properties"));
  // Only title and close-button hints are given, so the window has no minimize or maximize
  // buttons; the fixed-size hint keeps its frame from offering a resize.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(490, 215);
  CentreOnMainWindowWhenShown();

  Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("Panel"));
  Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel->setGeometry(8, 8, 473, 169);

  RadioButton1 = new QRadioButton(QStringLiteral("Single hit"), Panel);
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setGeometry(8, 8, 73, 17);
  RadioButton2 = new QRadioButton(QStringLiteral("Tuplet"), Panel);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  RadioButton2->setGeometry(101, 8, 57, 17);

  Label9 = NewLabel(Panel, "Label9", "Hit velocity", 8, 37);
  Edit1 = NewVelocityEdit(Panel, QStringLiteral("Edit1"), 8, 56);
  // The single-hit velocity starts at 1, the tuplet velocities at 0: a tuplet may hold silent
  // hits, a single hit may not (see RadioButton1Click).
  UpDown1 = new TUpDown(*Edit1, 1, TDrumHit::MaxVelocity, Panel);
  UpDown1->setObjectName(QStringLiteral("UpDown1"));
  UpDown1->setGeometry(32, 56, 16, 21);

  Bevel1 = new QFrame(Panel);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  Bevel1->setGeometry(87, 8, 2, 153);

  Label2 = NewLabel(Panel, "Label2", "Hit velocities", 101, 37);
  // Nine edits at 40-pixel spacing: edit n sits at x = 101 + 40(n-1), with its up-down 24 pixels
  // to the right. For n = 9 that gives 421 and 445, and the up-down ends at 461, inside the
  // 473-wide panel.
  for (int n = 1; n <= 9; ++n) {
    QLineEdit* edit =
        NewVelocityEdit(Panel, QStringLiteral("VelEdit%1").arg(n), 101 + 40 * (n - 1), 56);
    auto* upDown = new TUpDown(*edit, 0, TDrumHit::MaxVelocity, Panel);
    upDown->setObjectName(QStringLiteral("VelUpDown%1").arg(n));
    upDown->setGeometry(125 + 40 * (n - 1), 56, 16, 21);
    VelEdits[n - 1] = edit;
    VelUpDowns[n - 1] = upDown;
  }

  Label11 = NewLabel(Panel, "Label11", "Tuplet pattern length", 101, 96);
  Edit7 = NewReadOnlyEdit(Panel, "Edit7", 209, 93);
  Edit_TupletPatternLength =
      NewTrackBar(Panel, "Edit_TupletPatternLength", 93, 1, TDrumHit::MaxPatternLength);
  Label1 = NewLabel(Panel, "Label1", "Tuplet number of hits", 101, 134);
  Edit3 = NewReadOnlyEdit(Panel, "Edit3", 209, 131);
  Edit_TupletNumHits = NewTrackBar(Panel, "Edit_TupletNumHits", 131, 2, TDrumHit::MaxNumHits);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(406, 183, 75, 25);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  // Fills the controls from EditedHit as it is now; showEvent reloads them for whatever hit is
  // assigned before showing.
  LoadControls();
}

TRX_EditHitForm::~TRX_EditHitForm() = default;

void TRX_EditHitForm::DetachHandlers() {
  // Only connections recorded in Handlers are dropped; the OK button's connection stays.
  for (const QMetaObject::Connection& handler : Handlers) disconnect(handler);
  Handlers.clear();
}

void TRX_EditHitForm::Attach(QLineEdit* edit, TUpDown* upDown,
                             const std::function<void()>& handler) {
  // textEdited comes from the user only, never from setText.
  Handlers.push_back(connect(edit, &QLineEdit::textEdited, this, handler));
  // A step of the arrows is an edit like any other: what the edit shows is what OK stores.
  Handlers.push_back(connect(upDown, &TUpDown::Stepped, this, handler));
}

void TRX_EditHitForm::LoadControls() {
  // Detaching first means the setChecked, setValue and setText calls below cannot reach the
  // handlers and rewrite EditedHit.
  DetachHandlers();
  if (EditedHit.IsTuplet()) {
    RadioButton2->setChecked(true);
    EnableTupletControls();
    ShowTupletVelocities();
    // The read-only box shows the slider's value, not the hit's, so a pattern length outside the
    // slider range shows as QSlider clamps it.
    Edit_TupletPatternLength->setValue(EditedHit.PatternLength);
    Edit7->setText(QString::number(Edit_TupletPatternLength->value()));
    Edit_TupletNumHits->setValue(EditedHit.NumHits);
    Edit3->setText(QString::number(Edit_TupletNumHits->value()));
    // The controls of the kind not shown are cleared or reset, so no stale values remain behind
    // the disabled widgets.
    Edit1->clear();
    // Each lambda captures its index by value, so edit i and its up-down write Velocities[i] only.
    for (int i = 0; i < 9; ++i) Attach(VelEdits[i], VelUpDowns[i], [this, i] { VelEditChange(i); });
    Handlers.push_back(connect(Edit_TupletPatternLength, &QSlider::valueChanged, this,
                               &TRX_EditHitForm::Edit_TupletPatternLengthChange));
    Handlers.push_back(connect(Edit_TupletNumHits, &QSlider::valueChanged, this,
                               &TRX_EditHitForm::Edit_TupletNumHitsChange));
  } else {
    RadioButton1->setChecked(true);
    EnableSingleHitControls();
    Edit1->setText(QString::number(EditedHit.Velocities[0]));
    for (QLineEdit* edit : VelEdits) edit->clear();
    // While disabled, the sliders rest at their minimums, 1 and 2.
    Edit_TupletPatternLength->setValue(1);
    Edit7->setText(QString::number(Edit_TupletPatternLength->value()));
    Edit_TupletNumHits->setValue(2);
    Edit3->setText(QString::number(Edit_TupletNumHits->value()));
    // In single-hit mode only Edit1 and UpDown1 are connected; the sliders and the nine edits stay
    // detached.
    Attach(Edit1, UpDown1, [this] { Edit1Change(); });
  }
  // toggled, not clicked: a click on the kind already shown changes nothing.
  Handlers.push_back(connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButton1Click();
  }));
  Handlers.push_back(connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
    if (on) RadioButton2Click();
  }));
}

// Exactly one group of controls is enabled at a time; EnableTupletControls sets the same widgets
// the other way round.
void TRX_EditHitForm::EnableSingleHitControls() {
  for (QWidget* widget : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Edit1),
                          static_cast<QWidget*>(UpDown1)})
    widget->setEnabled(true);
  for (QWidget* widget :
       {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label11), static_cast<QWidget*>(Edit7),
        static_cast<QWidget*>(Edit_TupletPatternLength), static_cast<QWidget*>(Label1),
        static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit_TupletNumHits)})
    widget->setEnabled(false);
  for (int i = 0; i < 9; ++i) {
    VelEdits[i]->setEnabled(false);
    VelUpDowns[i]->setEnabled(false);
  }
}

void TRX_EditHitForm::EnableTupletControls() {
  // The single-hit up-down goes with its edit: in a tuplet it would step an empty edit.
  for (QWidget* widget : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Edit1),
                          static_cast<QWidget*>(UpDown1)})
    widget->setEnabled(false);
  for (QWidget* widget :
       {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label11), static_cast<QWidget*>(Edit7),
        static_cast<QWidget*>(Edit_TupletPatternLength), static_cast<QWidget*>(Label1),
        static_cast<QWidget*>(Edit3), static_cast<QWidget*>(Edit_TupletNumHits)})
    widget->setEnabled(true);
  for (int i = 0; i < 9; ++i) {
    VelEdits[i]->setEnabled(true);
    VelUpDowns[i]->setEnabled(true);
  }
}

void TRX_EditHitForm::ShowTupletVelocities() {
  // ShowNumber leaves an edit untouched when its text already matches, so the caret of the edit
  // being typed in does not jump.
  for (int i = 0; i < 9; ++i) ShowNumber(VelEdits[i], EditedHit.Velocities[i]);
}

void TRX_EditHitForm::RadioButton1Click() {
  // The hit is cut back to one hit with pattern length 1, and TupletStart is reset along with the
  // shape.
  EditedHit.SetNumHits(1);
  EditedHit.SetPatternLength(1);
  EditedHit.TupletStart = -1;
  // A single hit of velocity 0 would be stored as an empty step: the tuplet would vanish.
  EditedHit.Velocities[0] = std::max(EditedHit.Velocities[0], 1);
  // LoadControls runs from inside the toggled handler. It detaches first, so setting the radio
  // buttons again does not re-enter these clicks.
  LoadControls();
}

void TRX_EditHitForm::RadioButton2Click() {
  // Growing from one hit keeps the single velocity first and zeroes the rest.
  EditedHit.SetNumHits(2);
  // A new tuplet always starts with two hits over a pattern length of 1, whatever the sliders
  // showed before.
  EditedHit.SetPatternLength(1);
  EditedHit.TupletStart = -1;
  LoadControls();
}

void TRX_EditHitForm::Edit1Change() {
  // A value below 1 is raised to 1 both in the hit and in the edit, so a text read as 0 shows as 1
  // straight away.
  const int velocity = std::max(VelocityFromText(Edit1->text().toStdString()), 1);
  EditedHit.Velocities[0] = velocity;
  ShowNumber(Edit1, velocity);
}

void TRX_EditHitForm::VelEditChange(int index) {
  // Tuplet velocities keep 0, so a hit can be silenced. The edit is rewritten only when the stored
  // value's text differs from what was typed.
  const int velocity = VelocityFromText(VelEdits[index]->text().toStdString());
  EditedHit.Velocities[index] = velocity;
  ShowNumber(VelEdits[index], velocity);
}

void TRX_EditHitForm::Edit_TupletPatternLengthChange(int position) {
  // The box is updated before the hit, so it shows the slider position even if SetPatternLength
  // adjusts what it stores.
  Edit7->setText(QString::number(position));
  EditedHit.SetPatternLength(position);
}

void TRX_EditHitForm::Edit_TupletNumHitsChange(int position) {
  Edit3->setText(QString::number(position));
  EditedHit.SetNumHits(position);
  // Growing zeroed the velocities of the new hits; show them as they will be stored.
  ShowTupletVelocities();
}

void TRX_EditHitForm::showEvent(QShowEvent* event) {
  // Always open on the hit just assigned, centred on the main window.
  LoadControls();
  TTiledDialog::showEvent(event);
}

void TRX_EditHitForm::hideEvent(QHideEvent* event) {
  // Detached while hidden, so changes the caller makes to the widgets never reach EditedHit. Focus
  // returns to OK so the next show starts there.
  DetachHandlers();
  BitBtn1->setFocus();
  TTiledDialog::hideEvent(event);
}

void TRX_EditHitForm::keyPressEvent(QKeyEvent* event) {
  // Only a bare Escape rejects here; Escape with a modifier, and every other key, goes to the base
  // dialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    reject();
    event->accept();
    return;
  }
  TTiledDialog::keyPressEvent(event);
}
