/*
 * Builds the hit template group with fixed pixel positions and wires each control so its value is
 * written to the target template as soon as it changes. Number fields take only digits and are
 * read through VelocityFromText, then clamped or rewritten to their ranges; up-down buttons and
 * track bars sit beside their fields. Check boxes enable the controls that depend on them. The
 * constructor runs their handlers once and copies every starting value into the target, so the
 * template matches the panel before any user action.
 */
#include "app/panels/HitTemplatePanel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <algorithm>

#include "app/logic/PanelLayout.h"
#include "app/panels/PanelStyle.h"
#include "app/panels/UpDown.h"
#include "model/RuxbeatGlobal.h"

namespace {

// Every number field here is read this way, the percent field included.
int NumberIn(const QLineEdit& edit) {
  return VelocityFromText(edit.text().toStdString());
}

// Only digits: a sign, letters or a decimal point can neither be typed nor pasted. Length is
// not limited; a long number is held to the limits when it is read.
QLineEdit* NumberEdit(const char* name, const QString& text, QRect place, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setGeometry(place);
  // The validator is a child of the edit, so Qt deletes it along with the field.
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
  return edit;
}

TUpDown* UpDownFor(QLineEdit& edit, const QString& name, int min, int max, QRect place,
                   QWidget* parent) {
  auto* upDown = new TUpDown(edit, min, max, parent);
  upDown->setObjectName(name);
  upDown->setGeometry(place);
  return upDown;
}

QLabel* Label(const QString& text, QPoint at, QWidget* parent, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name) label->setObjectName(name);
  label->move(at);
  // The label is sized to its text; callers that have a fixed room then pass it to FitCaption.
  label->adjustSize();
  return label;
}

// A track bar with its position shown in the read-only edit to its left.
QSlider* TrackBar(const char* name, int min, int max, int position, QRect place, QLineEdit* shown,
                  QWidget* parent) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(min, max);
  // Steps of one and a tick for every value make each position one whole setting: a range of 1..8
  // shows eight ticks.
  bar->setSingleStep(1);
  bar->setPageStep(1);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  bar->setValue(position);
  bar->setGeometry(place);
  // The edit only mirrors the bar. It is read-only, filled with the starting position here and
  // updated on every valueChanged.
  shown->setReadOnly(true);
  shown->setText(QString::number(position));
  QObject::connect(bar, &QSlider::valueChanged, shown,
                   [shown](int value) { shown->setText(QString::number(value)); });
  return bar;
}

}  // namespace

THitTemplatePanel::THitTemplatePanel(THitTemplate& target, QWidget* parent)
    : QFrame(parent), Target(target) {
  setObjectName("RX_HitTemplatePanel");
  StylePanel(*this);
  TemplateGroup = new QGroupBox("Hit template", this);
  TemplateGroup->setObjectName("RX_HitTemplate_Group");
  TemplateGroup->setGeometry(LayoutHitPanel(QSize(GroupWidth, GroupHeight)));
  // A short alias for the group that parents every control below.
  QGroupBox* g = TemplateGroup;

  SingleHitRadioButton = new QRadioButton("Single hit", g);
  SingleHitRadioButton->setObjectName("SingleHitRadioButton");
  SingleHitRadioButton->setGeometry(8, 16, 65, 17);
  SingleHitRadioButton->setToolTip("Shortcut: F9");
  // Both radio buttons have the group as parent, so Qt's auto-exclusivity keeps exactly one of
  // them checked.
  SingleHitRadioButton->setChecked(true);
  FitCaption(*SingleHitRadioButton, SingleHitRadioButton->width());
  TupletRadioButton = new QRadioButton("Tuplet", g);
  TupletRadioButton->setObjectName("TupletRadioButton");
  TupletRadioButton->setGeometry(8, 50, 65, 17);
  TupletRadioButton->setToolTip("Shortcut: F10");
  FitCaption(*TupletRadioButton, TupletRadioButton->width());
  // Only Tuplet's toggled is connected: choosing Single hit unchecks Tuplet, which writes false,
  // so one connection covers both buttons.
  connect(TupletRadioButton, &QRadioButton::toggled, this, [this](bool on) { Target.Tuplet = on; });

  // Each label ends two pixels before the field it names.
  FitCaption(*Label("Hit velocity", {94, 18}, g), 153 - 2 - 94);
  Template_HitVelocity = NumberEdit("Template_HitVelocity", "96", {153, 15, 24, 21}, g);
  UpDownFor(*Template_HitVelocity, "Template_SingleHitVelocityUpDown", 1, 127, {177, 15, 16, 21},
            g);
  // textEdited comes only from typing, so the setText corrections made by
  // Template_HitVelocityChange do not call it again. textChanged below sees both kinds of change
  // and writes the target.
  connect(Template_HitVelocity, &QLineEdit::textEdited, this,
          &THitTemplatePanel::Template_HitVelocityChange);
  // An emptied field waits for the next digit; only a commit (Return, leaving it) gives up on
  // one and shows what the empty text stands for.
  connect(Template_HitVelocity, &QLineEdit::editingFinished, this, [this] {
    if (Template_HitVelocity->text().isEmpty()) Template_HitVelocity->setText("1");
  });
  // The clamp keeps the target in 1..127 whatever the field holds while it is being edited.
  connect(Template_HitVelocity, &QLineEdit::textChanged, this,
          [this] { Target.HitVelocity = std::clamp(NumberIn(*Template_HitVelocity), 1, 127); });

  Template_TupletIndividualVelocities = new QCheckBox("Individual tuplet hit velocities", g);
  Template_TupletIndividualVelocities->setObjectName("Template_TupletIndividualVelocities");
  Template_TupletIndividualVelocities->setGeometry(94, 42, 163, 17);
  FitCaption(*Template_TupletIndividualVelocities, Template_TupletIndividualVelocities->width());
  connect(Template_TupletIndividualVelocities, &QCheckBox::toggled, this,
          &THitTemplatePanel::Template_TupletIndividualVelocitiesClick);
  // Edit i sits at x 94 + 40i with its up-down 24 pixels to its right, so the ninth edit is at 414
  // and its up-down at 438. Their range is 0..127, unlike the single hit's 1..127.
  for (int i = 0; i < TupletVelocityCount; ++i) {
    const QString n = QString::number(i + 1);
    VelEdits[i] = NumberEdit(qPrintable("VelEdit" + n), "96", {94 + 40 * i, 60, 24, 21}, g);
    VelUpDowns[i] = UpDownFor(*VelEdits[i], "VelUpDown" + n, 0, 127, {118 + 40 * i, 60, 16, 21}, g);
    // Unlike the hit velocity field, a tuplet field is rewritten at once with the number its text
    // reads as, even when it is emptied. That setText raises textChanged again with the corrected
    // text.
    connect(VelEdits[i], &QLineEdit::textChanged, this, [this, i] { VelEditChange(i); });
    // Run once so each target velocity starts from its field's text.
    VelEditChange(i);
  }

  // Separators between the radio buttons, the velocity fields, the tuplet bars and the
  // randomization controls.
  for (int left : {80, 465, 705}) {
    auto* line = new QFrame(g);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(left, 14, 2, 70);
  }

  // The label runs from x 473 to two pixels before the edit at 581, so it gets 106 pixels.
  FitCaption(*Label("Tuplet pattern length", {473, 17}, g), 581 - 2 - 473);
  auto* lengthEdit = new QLineEdit(g);
  lengthEdit->setObjectName("Template_TupletPatternLengthEdit");
  lengthEdit->setGeometry(581, 14, 16, 21);
  // Pattern length runs 1..8 and starts at 1; the number of hits below runs 2..9 and starts at 3.
  Template_TupletPatternLength =
      TrackBar("Template_TupletPatternLength", 1, 8, 1, {597, 13, 102, 30}, lengthEdit, g);
  connect(Template_TupletPatternLength, &QSlider::valueChanged, this,
          [this](int value) { Target.TupletPatternLength = value; });

  FitCaption(*Label("Tuplet number of hits", {473, 56}, g), 581 - 2 - 473);
  auto* numHitsEdit = new QLineEdit(g);
  numHitsEdit->setObjectName("Template_TupletNumHitsEdit");
  numHitsEdit->setGeometry(581, 53, 16, 21);
  Template_TupletNumHits =
      TrackBar("Template_TupletNumHits", 2, 9, 3, {597, 52, 102, 30}, numHitsEdit, g);
  connect(Template_TupletNumHits, &QSlider::valueChanged, this,
          [this](int value) { Target.TupletNumHits = value; });

  Template_RandomizeHitVelocity = new QCheckBox("Randomize hit velocity", g);
  Template_RandomizeHitVelocity->setObjectName("Template_RandomizeHitVelocity");
  Template_RandomizeHitVelocity->setGeometry(719, 16, 126, 17);
  // The style's box and its gap are wider than the caption's room allows; a narrower gap keeps
  // the whole caption inside its 126 pixels.
  Template_RandomizeHitVelocity->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
  Template_RandomizeHitVelocity->setChecked(true);
  FitCaption(*Template_RandomizeHitVelocity, Template_RandomizeHitVelocity->width());
  connect(Template_RandomizeHitVelocity, &QCheckBox::toggled, this,
          &THitTemplatePanel::Template_RandomizeHitVelocityClick);
  // Label7 and Label8 are kept as members so they can be enabled and disabled along with the
  // percent field.
  Label7 = Label("by", {736, 39}, g, "Label7");
  Template_VelocityRandomizationPercent =
      NumberEdit("Template_VelocityRandomizationPercent", "25", {754, 39, 24, 21}, g);
  Template_VelocityRandomizationPercentUpDown =
      UpDownFor(*Template_VelocityRandomizationPercent,
                "Template_VelocityRandomizationPercentUpDown", 1, 100, {778, 39, 16, 21}, g);
  Label8 = Label("%", {797, 39}, g, "Label8");
  // The same split as for the hit velocity: typing is corrected, a commit fills an empty field,
  // and every change writes the target clamped to 1..100.
  connect(Template_VelocityRandomizationPercent, &QLineEdit::textEdited, this,
          &THitTemplatePanel::Template_VelocityRandomizationPercentChange);
  connect(Template_VelocityRandomizationPercent, &QLineEdit::editingFinished, this, [this] {
    if (Template_VelocityRandomizationPercent->text().isEmpty())
      Template_VelocityRandomizationPercent->setText("1");
  });
  connect(Template_VelocityRandomizationPercent, &QLineEdit::textChanged, this, [this] {
    Target.RandomizationPercent =
        std::clamp(NumberIn(*Template_VelocityRandomizationPercent), 1, 100);
  });

  // These calls set the target's flags and the enabled state of the dependent controls from the
  // starting check states. Individual velocities start off, which disables the nine fields, and
  // randomization starts on.
  Template_TupletIndividualVelocitiesClick();
  Template_RandomizeHitVelocityClick();
  // False at this point, because Single hit starts checked.
  Target.Tuplet = TupletRadioButton->isChecked();
  // Written without a clamp. The starting texts 96 and 25 lie inside the ranges that the
  // textChanged handlers clamp to.
  Target.HitVelocity = NumberIn(*Template_HitVelocity);
  Target.RandomizationPercent = NumberIn(*Template_VelocityRandomizationPercent);
  Target.TupletPatternLength = Template_TupletPatternLength->value();
  Target.TupletNumHits = Template_TupletNumHits->value();
}

void THitTemplatePanel::TemplateSwitchToSinglesExecute() {
  // Checking Single hit unchecks Tuplet, whose toggled handler writes false to the target.
  SingleHitRadioButton->setChecked(true);
  FitCaption(*SingleHitRadioButton, SingleHitRadioButton->width());
}

void THitTemplatePanel::TemplateSwitchToTupletsExecute() {
  TupletRadioButton->setChecked(true);
}

void THitTemplatePanel::Template_HitVelocityChange(const QString& text) {
  // Cleared to type another number: writing "1" now would make Backspace, 5 read 15.
  if (text.isEmpty()) return;
  // A number read below 1, such as a lone 0, becomes 1. The field is rewritten only when its text
  // differs from the number it stands for.
  const int v = std::max(1, VelocityFromText(text.toStdString()));
  if (QString::number(v) != text) Template_HitVelocity->setText(QString::number(v));
}

void THitTemplatePanel::VelEditChange(int index) {
  const int v = NumberIn(*VelEdits[index]);
  // Written without a clamp; the up-down beside each field holds it to 0..127.
  Target.TupletVelocities[index] = v;
  if (QString::number(v) != VelEdits[index]->text()) VelEdits[index]->setText(QString::number(v));
}

void THitTemplatePanel::Template_TupletIndividualVelocitiesClick() {
  const bool on = Template_TupletIndividualVelocities->isChecked();
  Target.IndividualTupletVelocities = on;
  for (int i = 0; i < TupletVelocityCount; ++i) {
    // Each edit and its up-down follow the check box together.
    VelEdits[i]->setEnabled(on);
    VelUpDowns[i]->setEnabled(on);
  }
}

void THitTemplatePanel::Template_RandomizeHitVelocityClick() {
  const bool on = Template_RandomizeHitVelocity->isChecked();
  Target.Randomize = on;
  for (QWidget* w :
       std::initializer_list<QWidget*>{Label7, Template_VelocityRandomizationPercent,
                                       Template_VelocityRandomizationPercentUpDown, Label8})
    w->setEnabled(on);
}

void THitTemplatePanel::Template_VelocityRandomizationPercentChange(const QString& text) {
  // Read as a velocity: it is held to 0..127, which keeps "not a number" at 0 and every
  // number above 100, however long, above 100.
  if (text.isEmpty()) return;
  const int v = VelocityFromText(text.toStdString());
  // Only out-of-range text is rewritten: 250 becomes 100, 0 becomes 1, and 55 stays. The
  // textChanged handler then writes the value to the target, clamped to 1..100.
  if (v <= 0)
    Template_VelocityRandomizationPercent->setText("1");
  else if (v > 100)
    Template_VelocityRandomizationPercent->setText("100");
}
