/*
 * Checks that the default prompt gives each button set's safe answer, and that a scripted prompt
 * stacks over an earlier one. The scripted prompt answers from its script, records every question,
 * and hands the current slot back when it is destroyed.
 */
#include "audio/Prompt.h"

#include <gtest/gtest.h>

#include "audio/ScriptedPrompt.h"

namespace {

TEST(PromptTest, DefaultPromptGivesTheAnswerThatChangesNothing) {
  // Clearing the current prompt must return null, so no prompt was installed and Current falls
  // back to the default.
  ASSERT_EQ(nullptr, TPrompt::SetCurrent(nullptr));
  struct TCase {
    TPromptButtons Buttons;
    TPromptAnswer Answer;
  };
  for (const TCase& c : {TCase{TPromptButtons::Ok, TPromptAnswer::Ok},
                         {TPromptButtons::YesNo, TPromptAnswer::No},
                         {TPromptButtons::YesNoCancel, TPromptAnswer::Cancel},
                         {TPromptButtons::SaveAsCancel, TPromptAnswer::Cancel}}) {
    EXPECT_EQ(c.Answer,
              TPrompt::Current().Ask("Save changes?", TPromptIcon::Confirmation, c.Buttons));
  }
}

TEST(PromptTest, ScriptedPromptAnswersInOrderAndRestoresThePreviousOne) {
  TScriptedPrompt outer;
  {
    TScriptedPrompt inner({TPromptAnswer::Yes, TPromptAnswer::Cancel});
    EXPECT_EQ(&inner, &TPrompt::Current());
    EXPECT_EQ(TPromptAnswer::Yes,
              TPrompt::Current().Ask("first", TPromptIcon::Warning, TPromptButtons::YesNo));
    EXPECT_EQ(TPromptAnswer::Cancel, TPrompt::Current().Ask("second", TPromptIcon::Confirmation,
                                                            TPromptButtons::YesNoCancel));
    // Script used up: the safe answer.
    EXPECT_EQ(TPromptAnswer::No,
              TPrompt::Current().Ask("third", TPromptIcon::Warning, TPromptButtons::YesNo));
    // The third question is recorded too, though its answer came from the fallback.
    const auto questions = inner.Questions();
    ASSERT_EQ(3u, questions.size());
    EXPECT_EQ("second", questions[1].Text);
    EXPECT_EQ(TPromptIcon::Confirmation, questions[1].Icon);
    EXPECT_EQ(TPromptButtons::YesNoCancel, questions[1].Buttons);
  }
  EXPECT_EQ(&outer, &TPrompt::Current());
  // The outer prompt was never asked, since the inner one was current throughout.
  EXPECT_TRUE(outer.Questions().empty());
}

}  // namespace
