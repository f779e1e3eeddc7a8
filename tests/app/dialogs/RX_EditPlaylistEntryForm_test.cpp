// The sequence entry dialog: what it shows, how a pattern is chosen, and the repeats edit that
// only ever holds a number of 1..999.
#include <functional>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/dialogs/RX_EditPlaylistEntryForm.h"

namespace {

class EditPlaylistEntryFormTest : public ::testing::Test {
 public:
  // Shows the dialog for an entry of pattern `pattern` with `repeats`, as the window does.
  void Show(int pattern, int repeats) {
    Form.PatternNames = {"Intro", "Verse", "Chorus"};
    Form.EntryPatternIndex = pattern;
    Form.EntryRepeats = repeats;
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.activateWindow();
  }
  void ClickPattern(int row) {
    QListWidget& list = *Form.PatternListBox();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(row)).center());
  }

  TRX_EditPlaylistEntryForm Form;
};

TEST_F(EditPlaylistEntryFormTest, ShowsTheEntryWithTheRepeatsReadyToType) {
  Show(1, 4);
  EXPECT_EQ(Form.windowTitle(), "Song sequence entry settings");
  EXPECT_EQ(Form.size(), QSize(217, 192));
  QListWidget& list = *Form.PatternListBox();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(2)->text(), "Chorus");
  EXPECT_EQ(list.currentRow(), 1);
  EXPECT_EQ(Form.RepeatsEdit()->text(), "4");
  EXPECT_EQ(Form.RepeatsEdit()->selectedText(), "4");
  EXPECT_TRUE(Form.OkButton()->isDefault());
  // Typing replaces the selected number.
  QTest::keyClicks(Form.RepeatsEdit(), "25");
  EXPECT_EQ(Form.EntryRepeats, 25);

  // Shown again for another entry: the list is refilled and the new values show.
  Form.hide();
  Form.PatternNames = {"Only"};
  Form.EntryPatternIndex = 0;
  Form.EntryRepeats = 9;
  Form.show();
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.currentRow(), 0);
  EXPECT_EQ(Form.RepeatsEdit()->text(), "9");
}

// However a pattern is reached, ending with OK takes it; Escape takes nothing.
TEST_F(EditPlaylistEntryFormTest, OkTakesThePatternReachedByKeysOrMouse) {
  struct TCase {
    const char* Name;
    std::function<void(EditPlaylistEntryFormTest&)> Choose;
    int Pattern;
    QDialog::DialogCode Result;
  };
  const TCase cases[] = {
      {"click ends with OK at once", [](auto& t) { t.ClickPattern(2); }, 2, QDialog::Accepted},
      {"keys, then OK clicked",
       [](auto& t) {
         QTest::keyClick(t.Form.PatternListBox(), Qt::Key_Down);
         QTest::mouseClick(t.Form.OkButton(), Qt::LeftButton);
       },
       1, QDialog::Accepted},
      {"keys, then Return",
       [](auto& t) {
         QTest::keyClick(t.Form.PatternListBox(), Qt::Key_Down);
         QTest::keyClick(t.Form.PatternListBox(), Qt::Key_Down);
         QTest::keyClick(t.Form.RepeatsEdit(), Qt::Key_Return);
       },
       2, QDialog::Accepted},
      {"Escape",
       [](auto& t) {
         QTest::keyClick(t.Form.PatternListBox(), Qt::Key_Down);
         QTest::keyClick(&t.Form, Qt::Key_Escape);
       },
       0, QDialog::Rejected},
  };
  for (const TCase& c : cases) {
    Show(0, 1);
    c.Choose(*this);
    EXPECT_FALSE(Form.isVisible()) << c.Name;
    EXPECT_EQ(Form.result(), c.Result) << c.Name;
    EXPECT_EQ(Form.EntryPatternIndex, c.Pattern) << c.Name;
  }
}

// What reaches the edit by keys or by pasting: digits only, at most three, never below 1.
TEST_F(EditPlaylistEntryFormTest, RepeatsHoldOneToThreeDigitsOfAtLeastOne) {
  struct TCase {
    const char* Input;
    bool Paste;
    const char* Shown;
    int Repeats;
  };
  const TCase cases[] = {
      {"0", false, "1", 1},        {"abc", false, "7", 7},     {"-5", false, "5", 5},
      {"1234", false, "123", 123}, {"999", false, "999", 999}, {"0", true, "1", 1},
      {"-5", true, "7", 7},        {"abc", true, "7", 7},      {"12a", true, "7", 7},
      {"1234", true, "123", 123},  {"042", true, "42", 42},
  };
  for (const TCase& c : cases) {
    Show(0, 7);
    QLineEdit& edit = *Form.RepeatsEdit();
    edit.selectAll();
    if (c.Paste) {
      QGuiApplication::clipboard()->setText(c.Input);
      QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(&edit, c.Input);
    }
    EXPECT_EQ(edit.text(), c.Shown) << (c.Paste ? "pasted " : "typed ") << c.Input;
    EXPECT_EQ(Form.EntryRepeats, c.Repeats) << (c.Paste ? "pasted " : "typed ") << c.Input;
    Form.hide();
  }
  // Emptied by Backspace: no number is 1.
  Show(0, 7);
  QTest::keyClick(Form.RepeatsEdit(), Qt::Key_End);
  QTest::keyClick(Form.RepeatsEdit(), Qt::Key_Backspace);
  EXPECT_EQ(Form.RepeatsEdit()->text(), "1");
  EXPECT_EQ(Form.EntryRepeats, 1);
}

}  // namespace
