/*
 * Turns key presses into command names, with one flag spanning presses: KeyDown sets it on every
 * non-repeated press and returns nothing while it is set, and KeyUp or FocusLost clears it.
 */
#include "app/grid/GridKeys.h"

std::string_view TGridKeys::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                                    bool playing) {
  if (autoRepeat || KeyHeld) return {};
  // Set even for keys with no command or with a modifier, so any held key blocks the next press.
  KeyHeld = true;
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  const bool commandModifier =
      (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
  if (commandModifier) return {};
  switch (key) {
    case Qt::Key_Space:
      return playing ? "Stop" : "ResumePattern";
    case Qt::Key_Delete:
      return "DeleteSelection";
    case Qt::Key_S:
      return "FillSelectionSingleHits";
    case Qt::Key_T:
      return "FillSelectionTuplets";
    case Qt::Key_Plus:
      return keypad ? "IncreaseVelocity" : std::string_view();
    case Qt::Key_Minus:
      return keypad ? "DecreaseVelocity" : std::string_view();
    default:
      return {};
  }
}

void TGridKeys::KeyUp(bool autoRepeat) {
  if (!autoRepeat) KeyHeld = false;
}
