#include "app/grid/GridKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GridKeys, EachKeyRunsItsCommandOnlyWithoutCommandModifiers) {
  struct Case {
    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool Playing;
    const char* Command;
  };
  const Case cases[] = {
      {Qt::Key_Space, {}, false, "ResumePattern"},
      {Qt::Key_Space, {}, true, "Stop"},
      {Qt::Key_Space, Qt::ShiftModifier, true, "Stop"},
      {Qt::Key_Delete, {}, false, "DeleteSelection"},
      {Qt::Key_S, {}, false, "FillSelectionSingleHits"},
      {Qt::Key_S, Qt::ShiftModifier, false, "FillSelectionSingleHits"},
      {Qt::Key_T, {}, false, "FillSelectionTuplets"},
      {Qt::Key_Plus, Qt::KeypadModifier, false, "IncreaseVelocity"},
      {Qt::Key_Minus, Qt::KeypadModifier, false, "DecreaseVelocity"},
      {Qt::Key_Plus, {}, false, ""},                // the main keyboard's plus is not the keypad's
      {Qt::Key_S, Qt::ControlModifier, false, ""},  // Ctrl+S belongs to Save song
      {Qt::Key_T, Qt::AltModifier, false, ""},
      {Qt::Key_Delete, Qt::MetaModifier, false, ""},
      {Qt::Key_A, {}, false, ""},
  };
  for (const Case& c : cases) {
    TGridKeys keys;
    EXPECT_EQ(std::string(keys.KeyDown(c.Key, c.Modifiers, false, c.Playing)), c.Command)
        << "key " << c.Key << " modifiers " << c.Modifiers.toInt();
    EXPECT_TRUE(keys.IsKeyHeld());
  }
}

TEST(GridKeys, AHeldKeyRunsOnce) {
  TGridKeys keys;
  EXPECT_EQ(keys.KeyDown(Qt::Key_Delete, {}, false, false), "DeleteSelection");
  // Auto-repeats of the held key, and a second key, while it is down.
  EXPECT_EQ(keys.KeyDown(Qt::Key_Delete, {}, true, false), "");
  EXPECT_EQ(keys.KeyDown(Qt::Key_S, {}, false, false), "");
  keys.KeyUp(true);  // an auto-repeat's release is not a release
  EXPECT_EQ(keys.KeyDown(Qt::Key_S, {}, false, false), "");
  keys.KeyUp(false);
  EXPECT_EQ(keys.KeyDown(Qt::Key_S, {}, false, false), "FillSelectionSingleHits");
  // Losing the focus lets go of the key whose release the grid will never see.
  keys.FocusLost();
  EXPECT_FALSE(keys.IsKeyHeld());
  EXPECT_EQ(keys.KeyDown(Qt::Key_Space, {}, false, true), "Stop");
}

}  // namespace
