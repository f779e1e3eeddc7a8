// The scripted dialog runner: the dialog is shown while the script runs and closed with the
// script's answer after, and the previous runner comes back when the script ends.
#include <gtest/gtest.h>

#include <QDialog>

#include "app/dialogs/DialogRunner.h"

TEST(DialogRunner, ScriptSeesTheDialogShownAndItsAnswerEndsIt) {
  for (bool answer : {true, false}) {
    QDialog dialog;
    bool visibleDuringScript = false;
    {
      TScriptedDialogRunner runner([&](QDialog& shown) {
        visibleDuringScript = shown.isVisible() && &shown == &dialog;
        return answer;
      });
      EXPECT_EQ(&TDialogRunner::Current(), &runner);
      EXPECT_EQ(TDialogRunner::Current().Run(dialog), answer);
      EXPECT_EQ(runner.Runs(), 1);
    }
    EXPECT_TRUE(visibleDuringScript);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), answer ? QDialog::Accepted : QDialog::Rejected);
  }
}

TEST(DialogRunner, NestedScriptsRestoreTheOuterOne) {
  TScriptedDialogRunner outer([](QDialog&) { return true; });
  {
    TScriptedDialogRunner inner([](QDialog&) { return false; });
    QDialog dialog;
    EXPECT_FALSE(TDialogRunner::Current().Run(dialog));
  }
  EXPECT_EQ(&TDialogRunner::Current(), &outer);
}
