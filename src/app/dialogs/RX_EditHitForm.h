#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QMetaObject>

#include "app/dialogs/TiledDialog.h"
#include "model/DrumHit.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

// "Hit properties": one hit of the pattern in detail. The controls edit EditedHit, a working
// copy that the window fills before showing the dialog and writes back on OK; closing any other
// way leaves the pattern alone. The dialog is made once and reused.
//
// The controls always show what OK would store: moving the number of hits refreshes the nine
// velocity edits (growing zeroes the new ones), an up-down step is applied like typing, and a
// tuplet turned into a single hit keeps at least velocity 1, so that it is never deleted.
class TUpDown;

class TRX_EditHitForm : public TTiledDialog {
  Q_OBJECT

 public:
  explicit TRX_EditHitForm(QWidget* parent = nullptr);
  ~TRX_EditHitForm() override;

  TDrumHit EditedHit;  // a single hit of velocity 0 until the window assigns one

  // Shows EditedHit in the controls; only the handlers of the shown kind of hit stay connected.
  void LoadControls();
  // Disconnects every change handler, so that filling the controls does not edit the hit.
  void DetachHandlers();
  void EnableSingleHitControls();
  void EnableTupletControls();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // An up-down bound to an edit: two arrow buttons that step the edit's number within a range.

  void RadioButton1Click();
  void RadioButton2Click();
  void Edit1Change();
  void VelEditChange(int index);
  void Edit_TupletPatternLengthChange(int position);
  void Edit_TupletNumHitsChange(int position);
  // The nine velocity edits show Velocities[0..8].
  void ShowTupletVelocities();
  // Connects a user's edits and up-down steps of `edit` to `handler`.
  void Attach(QLineEdit* edit, TUpDown* upDown, const std::function<void()>& handler);

  QFrame* Panel;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QLabel* Label9;
  QLineEdit* Edit1;
  TUpDown* UpDown1;
  QFrame* Bevel1;
  QLabel* Label2;
  std::array<QLineEdit*, 9> VelEdits{};
  std::array<TUpDown*, 9> VelUpDowns{};
  QLabel* Label11;
  QLineEdit* Edit7;
  QSlider* Edit_TupletPatternLength;
  QLabel* Label1;
  QLineEdit* Edit3;
  QSlider* Edit_TupletNumHits;
  QPushButton* BitBtn1;

  std::vector<QMetaObject::Connection> Handlers;
};
