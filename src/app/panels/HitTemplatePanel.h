#pragma once

#include <QFrame>
#include <array>

#include "app/grid/HitTemplate.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class TUpDown;

// The panel at the top of the main window: the "Hit template" group, which says what a click
// or a fill puts into the pattern. Every change of a control is written at once into the
// template the panel was given, so whoever places a hit reads the panel's current values.
class THitTemplatePanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int GroupWidth = 850;
  static constexpr int GroupHeight = 92;
  static constexpr int TupletVelocityCount = 9;

  // `target` must outlive the panel; it is set to the panel's initial values.
  explicit THitTemplatePanel(THitTemplate& target, QWidget* parent = nullptr);
  QGroupBox* Group() const { return TemplateGroup; }

  // The F9 and F10 commands.
  void TemplateSwitchToSinglesExecute();
  void TemplateSwitchToTupletsExecute();

 private:
  void Template_HitVelocityChange(const QString& text);
  void VelEditChange(int index);
  void Template_TupletIndividualVelocitiesClick();
  void Template_RandomizeHitVelocityClick();
  void Template_VelocityRandomizationPercentChange(const QString& text);

  THitTemplate& Target;
  QGroupBox* TemplateGroup;
  QRadioButton* SingleHitRadioButton;
  QRadioButton* TupletRadioButton;
  QLineEdit* Template_HitVelocity;
  QCheckBox* Template_TupletIndividualVelocities;
  std::array<QLineEdit*, TupletVelocityCount> VelEdits{};
  std::array<TUpDown*, TupletVelocityCount> VelUpDowns{};
  QSlider* Template_TupletPatternLength;
  QSlider* Template_TupletNumHits;
  QCheckBox* Template_RandomizeHitVelocity;
  QLabel* Label7;
  QLineEdit* Template_VelocityRandomizationPercent;
  TUpDown* Template_VelocityRandomizationPercentUpDown;
  QLabel* Label8;
};
