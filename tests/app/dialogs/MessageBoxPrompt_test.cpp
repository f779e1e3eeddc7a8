/*
 * Tests the message-box prompt: how MakeBox maps prompt icons and button sets onto a QMessageBox,
 * how key presses and scripted buttons become answers, and which widget owns the box. A responder
 * set with SetResponder receives the built box and returns the pressed button, so most cases need
 * no key input. The key-press test instead queues a zero-delay timer that presses a key once Ask's
 * modal box is up. The last test asks from a std::thread and pumps events with WaitUntil, so that
 * the UI thread can show the box.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "DialogsFixture.h"
#include "app/dialogs/MessageBoxPrompt.h"

using dialogs_test::WaitUntil;

namespace {

TEST(MessageBoxPromptTest, BoxesCarryTitleIconAndButtonsOfTheirKind) {
  // Error maps to Critical and Confirmation to Question; the other two keep their names.
  struct IconCase {
    TPromptIcon kind;
    QMessageBox::Icon icon;
  };
  const IconCase icons[] = {{TPromptIcon::Information, QMessageBox::Information},
                            {TPromptIcon::Warning, QMessageBox::Warning},
                            {TPromptIcon::Error, QMessageBox::Critical},
                            {TPromptIcon::Confirmation, QMessageBox::Question}};
  for (const IconCase& c : icons) {
    const auto box = TMessageBoxPrompt::MakeBox("text", c.kind, TPromptButtons::Ok, nullptr);
    EXPECT_EQ(box->windowTitle(), "Ruxbeat");
    EXPECT_EQ(box->icon(), c.icon) << static_cast<int>(c.kind);
  }

  // For each set, the buttons shown and the ones Return and Escape would press.
  struct ButtonCase {
    TPromptButtons buttons;
    QMessageBox::StandardButtons shown;
    QMessageBox::StandardButton byDefault;
    QMessageBox::StandardButton byEscape;
  };
  const ButtonCase sets[] = {
      {TPromptButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok},
      {TPromptButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
       QMessageBox::No},
      {TPromptButtons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
       QMessageBox::Yes, QMessageBox::Cancel},
      {TPromptButtons::SaveAsCancel, QMessageBox::Save | QMessageBox::Cancel, QMessageBox::Save,
       QMessageBox::Cancel},
  };
  for (const ButtonCase& c : sets) {
    const auto box = TMessageBoxPrompt::MakeBox("text", TPromptIcon::Warning, c.buttons, nullptr);
    EXPECT_EQ(box->standardButtons(), c.shown);
    // Compared as widget pointers, through button(), against the box's own button of that role.
    EXPECT_EQ(box->defaultButton(), box->button(c.byDefault));
    EXPECT_EQ(box->escapeButton(), box->button(c.byEscape));
  }
  // The offer of another place says what its button does.
  const auto saveAs = TMessageBoxPrompt::MakeBox("text", TPromptIcon::Warning,
                                                 TPromptButtons::SaveAsCancel, nullptr);
  // Only the label changes: the button keeps the Save role, which the scripted test maps to the
  // answer Yes.
  EXPECT_EQ(saveAs->button(QMessageBox::Save)->text(), "Save as...");
}

// A song or file name is the user's text: markup and ampersands in it are shown as written.
TEST(MessageBoxPromptTest, TextIsShownAsPlainText) {
  // Tags and ampersands that rich-text rendering would otherwise interpret; the text must come
  // back unchanged.
  const std::string text = "File <b>beat</b> & [*]&x.wav exists already.";
  const auto box =
      TMessageBoxPrompt::MakeBox(text, TPromptIcon::Warning, TPromptButtons::YesNo, nullptr);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text().toStdString(), text);
}

// The real box, shown modally: Return presses the default button, Escape the escape button.
TEST(MessageBoxPromptTest, ReturnAnswersYesAndEscapeAnswersNoOrCancel) {
  struct Case {
    TPromptButtons buttons;
    int key;
    TPromptAnswer expected;
  };
  // With Ok alone, Escape still answers Ok, because the only button is also the escape button.
  const Case cases[] = {
      {TPromptButtons::YesNo, Qt::Key_Return, TPromptAnswer::Yes},
      {TPromptButtons::YesNo, Qt::Key_Escape, TPromptAnswer::No},
      {TPromptButtons::YesNoCancel, Qt::Key_Return, TPromptAnswer::Yes},
      {TPromptButtons::YesNoCancel, Qt::Key_Escape, TPromptAnswer::Cancel},
      {TPromptButtons::Ok, Qt::Key_Escape, TPromptAnswer::Ok},
  };
  for (const Case& c : cases) {
    TMessageBoxPrompt prompt;
    bool pressed = false;
    // The timer fires only once Ask's modal box runs its own event loop, so the key reaches the
    // box that is on screen.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // An ASSERT here returns only from the lambda; pressed then stays false, which the check
      // after Ask reports.
      ASSERT_NE(box, nullptr);
      QTest::keyClick(box, static_cast<Qt::Key>(c.key));
      pressed = true;
    });
    EXPECT_EQ(prompt.Ask("Save?", TPromptIcon::Warning, c.buttons), c.expected) << c.key;
    EXPECT_TRUE(pressed);
  }
}

// Each button of each set gives its answer; a button a set does not have gives the safe one.
TEST(MessageBoxPromptTest, ScriptedButtonsGiveTheirAnswers) {
  struct Case {
    TPromptButtons buttons;
    QMessageBox::StandardButton pressed;
    TPromptAnswer expected;
  };
  // A button outside the set, or NoButton, falls to the set's safe answer: No for YesNo, Cancel
  // where the set has a Cancel button.
  const Case cases[] = {
      {TPromptButtons::Ok, QMessageBox::Ok, TPromptAnswer::Ok},
      {TPromptButtons::YesNo, QMessageBox::Yes, TPromptAnswer::Yes},
      {TPromptButtons::YesNo, QMessageBox::No, TPromptAnswer::No},
      {TPromptButtons::YesNo, QMessageBox::Cancel, TPromptAnswer::No},
      {TPromptButtons::YesNoCancel, QMessageBox::No, TPromptAnswer::No},
      {TPromptButtons::YesNoCancel, QMessageBox::Cancel, TPromptAnswer::Cancel},
      {TPromptButtons::YesNoCancel, QMessageBox::NoButton, TPromptAnswer::Cancel},
      {TPromptButtons::SaveAsCancel, QMessageBox::Save, TPromptAnswer::Yes},
      {TPromptButtons::SaveAsCancel, QMessageBox::Cancel, TPromptAnswer::Cancel},
      {TPromptButtons::SaveAsCancel, QMessageBox::Yes, TPromptAnswer::Cancel},
  };
  for (const Case& c : cases) {
    TMessageBoxPrompt prompt;
    std::string shown;
    prompt.SetResponder([&](QMessageBox& box) {
      shown = box.text().toStdString();
      return c.pressed;
    });
    EXPECT_EQ(prompt.Ask("Really?", TPromptIcon::Confirmation, c.buttons), c.expected)
        << static_cast<int>(c.buttons) << " " << c.pressed;
    // The responder saw the text passed to Ask, so it was handed the box that Ask built.
    EXPECT_EQ(shown, "Really?");
  }
}

// With no modal window up a box belongs to the main window, which may be named after start-up.
TEST(MessageBoxPromptTest, BoxesBelongToTheMainWindowWhenNothingIsModal) {
  // A modal window left over from an earlier test would become the owner and spoil both checks.
  ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
  TMessageBoxPrompt prompt;
  // A sentinel, so a responder that never ran is told apart from one that saw a null parent.
  QWidget unset;
  QWidget* owner = &unset;
  prompt.SetResponder([&](QMessageBox& box) {
    owner = box.parentWidget();
    return QMessageBox::Ok;
  });
  prompt.Ask("No sound", TPromptIcon::Error, TPromptButtons::Ok);
  EXPECT_EQ(owner, nullptr);
  QWidget main;
  // A parent set after construction takes effect on the next Ask.
  prompt.SetParent(&main);
  prompt.Ask("No sound", TPromptIcon::Error, TPromptButtons::Ok);
  EXPECT_EQ(owner, &main);
}

// A question from a worker thread is shown by the UI thread, over the window that is modal.
TEST(MessageBoxPromptTest, QuestionsFromOtherThreadsAreAskedOnTheUiThread) {
  QWidget main;
  // The modal dialog is a child of main; the box must take the dialog, not main, as its owner.
  QDialog modal(&main);
  modal.setModal(true);
  modal.show();
  // Showing takes effect through events, so wait until the dialog is the active modal widget
  // before asking.
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeModalWidget() == &modal; }));

  TMessageBoxPrompt prompt(&main);
  std::atomic<bool> onUiThread{false};
  QWidget* owner = nullptr;
  prompt.SetResponder([&](QMessageBox& box) {
    // Atomic because which thread runs the responder is exactly what is being tested.
    onUiThread = QThread::currentThread() == qApp->thread();
    owner = box.parentWidget();
    return QMessageBox::Yes;
  });
  std::atomic<bool> done{false};
  TPromptAnswer answer = TPromptAnswer::Cancel;
  std::thread worker([&] {
    answer = prompt.Ask("Overwrite?", TPromptIcon::Warning, TPromptButtons::YesNo);
    done = true;
  });
  // The main thread must keep handling events while the worker is blocked in Ask, or the box is
  // never shown and done never turns true.
  const bool answered = WaitUntil([&] { return done.load(); });
  // Joined before the ASSERT, so a failed wait never leaves a joinable thread to be destroyed.
  worker.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer, TPromptAnswer::Yes);
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(owner, &modal);
}

}  // namespace
