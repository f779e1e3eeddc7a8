#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of small arrow buttons that step the number in the edit beside it, held to Min..Max.
// The Up and Down keys in the edit step it too. Stepping sets the edit's text as a program
// change (the edit's textEdited signal does not fire), so checks that apply only to what the
// user types stay out of its way; Stepped() tells those that want to count a step as an edit.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  TUpDown(QLineEdit& buddy, int min, int max, QWidget* parent);

  int Min() const { return Minimum; }
  int Max() const { return Maximum; }
  // What an edit without a number stands for (Min unless set); stepping goes on from there.
  void SetEmptyValue(int value) { EmptyValue = value; }
  // The edit's number held to Min..Max (the empty value when it holds none).
  int Position() const;
  QToolButton* UpButton() const { return Up; }
  QToolButton* DownButton() const { return Down; }
  // Moves the position by `delta` and writes it into the edit.
  void Step(int delta);

 signals:
  // A step changed the edit's text.
  void Stepped();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLineEdit& Buddy;
  int Minimum;
  int Maximum;
  int EmptyValue;
  QToolButton* Up;
  QToolButton* Down;
};
