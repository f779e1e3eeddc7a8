/*
 * A pair of stacked arrow buttons that step an integer held in a QLineEdit. Button clicks and
 * Up/Down key presses caught by an event filter on the edit both go through Step. Step reads
 * Position, clamps the new value, writes it back as text, and emits Stepped only when the text
 * changed. The edit is held by reference, so it must outlive this widget.
 */
#include "app/panels/UpDown.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "model/RuxbeatGlobal.h"

TUpDown::TUpDown(QLineEdit& buddy, int min, int max, QWidget* parent)
    : QWidget(parent), Buddy(buddy), Minimum(min), Maximum(max), EmptyValue(min) {
  Up = new QToolButton(this);
  Down = new QToolButton(this);
  for (QToolButton* button : {Up, Down}) {
    // Holding a button down keeps stepping. NoFocus leaves keyboard focus in the edit, so the
    // arrow keys keep working there.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  Up->setObjectName(QStringLiteral("Up"));
  Down->setObjectName(QStringLiteral("Down"));
  Up->setArrowType(Qt::UpArrow);
  Down->setArrowType(Qt::DownArrow);
  connect(Up, &QToolButton::clicked, this, [this] { Step(1); });
  connect(Down, &QToolButton::clicked, this, [this] { Step(-1); });
  Buddy.installEventFilter(this);
}

int TUpDown::Position() const {
  const QString text = Buddy.text();
  const bool number =
      !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
  // Empty text, or text with any non-digit such as "-3", counts as EmptyValue. It is clamped
  // because SetEmptyValue accepts any value: EmptyValue 0 with limits 1..16 gives 1.
  if (!number) return std::clamp(EmptyValue, Minimum, Maximum);
  // The limits here are within 0..127, so the velocity reading serves every up-down.
  return std::clamp(VelocityFromText(text.toStdString()), Minimum, Maximum);
}

void TUpDown::Step(int delta) {
  if (!isEnabled()) return;
  const QString text = QString::number(std::clamp(Position() + delta, Minimum, Maximum));
  // At a limit the text does not change: Step(1) at Max writes nothing and emits no Stepped.
  if (text == Buddy.text()) return;
  Buddy.setText(text);
  emit Stepped();
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &Buddy && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? 1 : -1);
      // Returning true consumes the key, so the edit itself never sees Up or Down.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The odd pixel goes to Down: a height of 21 gives Up 10 and Down 11.
  const int half = height() / 2;
  Up->setGeometry(0, 0, width(), half);
  Down->setGeometry(0, half, width(), height() - half);
}
