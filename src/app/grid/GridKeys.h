#pragma once

#include <Qt>
#include <string_view>

// The grid's own keys and the command each runs: Space plays or stops, Delete deletes the
// selection, S and T fill it with single hits or tuplets, keypad + and - step velocities.
// A key held down runs its command once: auto-repeats and a second key pressed while the
// first is still down are ignored until a key is released or the grid loses focus. The letter
// keys act only with no Ctrl, Alt or Meta held (those combinations belong to shortcuts).
class TGridKeys {
 public:
  // The command to run for a key press, or an empty name for none. `playing` chooses between
  // "Stop" and "ResumePattern" for Space.
  std::string_view KeyDown(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool playing);
  void KeyUp(bool autoRepeat);
  void FocusLost() { KeyHeld = false; }
  bool IsKeyHeld() const { return KeyHeld; }

 private:
  bool KeyHeld = false;
};
