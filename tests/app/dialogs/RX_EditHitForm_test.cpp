// The hit properties dialog on its own: what it shows and how its controls edit EditedHit.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "app/dialogs/RX_EditHitForm.h"

namespace {

TDrumHit Tuplet(int numHits, int patternLength, std::vector<int> velocities) {
  TDrumHit hit;
  hit.SetNumHits(numHits);
  hit.SetPatternLength(patternLength);
  for (std::size_t k = 0; k < velocities.size(); ++k) hit.Velocities[k] = velocities[k];
  return hit;
}

TDrumHit Single(int velocity) {
  TDrumHit hit;
  hit.Velocities[0] = velocity;
  return hit;
}

class EditHitFormTest : public ::testing::Test {
 protected:
  // Shows `hit` as the window does: assigned, then shown.
  void Show(const TDrumHit& hit) {
    // Hiding first makes each call a hide/show pair, so the controls are filled from the newly
    // assigned hit even when the dialog was already visible, as the second Show in the enabling
    // test needs.
    Form.hide();
    // The hit is assigned while the dialog is hidden, and a hidden dialog's controls do not write
    // to EditedHit, so filling them cannot disturb the assignment.
    Form.EditedHit.Assign(hit);
    Form.show();
  }
  template <class T>
  T* Find(const QString& name) {
    // findChild searches all descendants by object name; a missing widget records a non-fatal
    // failure naming it and nullptr comes back, so callers that go on must check the result, as
    // the geometry and label loops do.
    T* widget = Form.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }
  QLineEdit* Edit(const QString& name) { return Find<QLineEdit>(name); }
  QLineEdit* VelEdit(int n) { return Edit(QStringLiteral("VelEdit%1").arg(n)); }
  // Finds the up/down control by name, then its child tool button named "Up" or "Down"; nullptr
  // when the control itself is missing.
  QToolButton* Arrow(const QString& upDown, const char* which) {
    QWidget* owner = Find<QWidget>(upDown);
    return owner ? owner->findChild<QToolButton*>(QLatin1String(which)) : nullptr;
  }
  // Reads VelEdit1..VelEdit9 in order, so one comparison covers both the hits in use and the
  // unused edits.
  std::vector<std::string> VelEditTexts() {
    std::vector<std::string> texts;
    for (int n = 1; n <= 9; ++n) texts.push_back(VelEdit(n)->text().toStdString());
    return texts;
  }

  // One dialog per test; table-driven tests reuse it for every case through Show.
  TRX_EditHitForm Form;
};

TEST_F(EditHitFormTest, CaptionSizeAndControlsSitWhereTheyBelong) {
  EXPECT_EQ(Form.windowTitle(), "Hit properties");
  EXPECT_EQ(Form.size(), QSize(490, 215));
  struct Case {
    QString Name;
    QRect Place;  // inside the panel, except the panel and the OK button
  };
  std::vector<Case> cases = {
      {"Panel", {8, 8, 473, 169}},      {"BitBtn1", {406, 183, 75, 25}},
      {"RadioButton1", {8, 8, 73, 17}}, {"RadioButton2", {101, 8, 57, 17}},
      {"Edit1", {8, 56, 24, 21}},       {"UpDown1", {32, 56, 16, 21}},
      {"Edit7", {209, 93, 16, 21}},     {"Edit_TupletPatternLength", {231, 93, 102, 30}},
      {"Edit3", {209, 131, 16, 21}},    {"Edit_TupletNumHits", {231, 131, 102, 30}},
      {"Bevel1", {87, 8, 2, 153}},
  };
  for (int n = 1; n <= 9; ++n) {
    // The velocity edits step 40 px apart from x=101 and each spinner sits 24 px right of its
    // edit, the edit's width: for n=3 the edit is at x=181 and VelUpDown3 at x=205.
    cases.push_back({QStringLiteral("VelEdit%1").arg(n), {101 + 40 * (n - 1), 56, 24, 21}});
    cases.push_back({QStringLiteral("VelUpDown%1").arg(n), {125 + 40 * (n - 1), 56, 16, 21}});
  }
  for (const Case& c : cases) {
    // Only found widgets are compared, since Find has already reported the missing ones.
    if (QWidget* widget = Find<QWidget>(c.Name)) {
      EXPECT_EQ(widget->geometry(), c.Place) << c.Name.toStdString();
    }
  }
  struct Text {
    QString Name;
    QString Caption;
    QPoint At;
  };
  for (const Text& t :
       {Text{"Label9", "Hit velocity", {8, 37}}, Text{"Label2", "Hit velocities", {101, 37}},
        Text{"Label11", "Tuplet pattern length", {101, 96}},
        Text{"Label1", "Tuplet number of hits", {101, 134}}}) {
    QLabel* label = Find<QLabel>(t.Name);
    if (!label) continue;
    EXPECT_EQ(label->text(), t.Caption);
    EXPECT_EQ(label->pos(), t.At);
  }
  EXPECT_EQ(Find<QRadioButton>("RadioButton1")->text(), "Single hit");
  EXPECT_EQ(Find<QRadioButton>("RadioButton2")->text(), "Tuplet");
  EXPECT_EQ(Find<QPushButton>("BitBtn1")->text(), "OK");
  // As the default button, BitBtn1 is what Return presses.
  EXPECT_TRUE(Find<QPushButton>("BitBtn1")->isDefault());
  // A new dialog shows a single hit of velocity 0.
  EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_EQ(Edit("Edit1")->text(), "0");
}

TEST_F(EditHitFormTest, ShowsEachKindOfHitWithOnlyItsControlsEnabled) {
  const QStringList singleControls = {"Label9", "Edit1", "UpDown1"};
  QStringList tupletControls = {
      "Label2", "Label11",           "Edit7", "Edit_TupletPatternLength", "Label1",
      "Edit3",  "Edit_TupletNumHits"};
  for (int n = 1; n <= 9; ++n)
    tupletControls << QStringLiteral("VelEdit%1").arg(n) << QStringLiteral("VelUpDown%1").arg(n);
  auto expectEnabled = [&](const QStringList& names, bool enabled) {
    for (const QString& name : names)
      EXPECT_EQ(Find<QWidget>(name)->isEnabled(), enabled) << name.toStdString();
  };

  // A tuplet of 3 hits over length 4: the velocity edits show 90, 80, 70 and zeros for the six
  // unused hits, while the single-hit edit Edit1 is blank.
  Show(Tuplet(3, 4, {90, 80, 70}));
  EXPECT_TRUE(Find<QRadioButton>("RadioButton2")->isChecked());
  EXPECT_EQ(VelEditTexts(),
            (std::vector<std::string>{"90", "80", "70", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(Find<QSlider>("Edit_TupletPatternLength")->value(), 4);
  EXPECT_EQ(Edit("Edit7")->text(), "4");
  EXPECT_EQ(Find<QSlider>("Edit_TupletNumHits")->value(), 3);
  EXPECT_EQ(Edit("Edit3")->text(), "3");
  EXPECT_EQ(Edit("Edit1")->text(), "");
  expectEnabled(tupletControls, true);
  expectEnabled(singleControls, false);

  // For a single hit the velocity edits go blank, but the length and count edits show 1 and 2, the
  // pattern length and hit count a switch to tuplet produces.
  Show(Single(100));
  EXPECT_TRUE(Find<QRadioButton>("RadioButton1")->isChecked());
  EXPECT_EQ(Edit("Edit1")->text(), "100");
  EXPECT_EQ(VelEditTexts(), std::vector<std::string>(9, ""));
  EXPECT_EQ(Edit("Edit7")->text(), "1");
  EXPECT_EQ(Edit("Edit3")->text(), "2");
  expectEnabled(singleControls, true);
  expectEnabled(tupletControls, false);
  // Filling the controls edited nothing.
  EXPECT_FALSE(Form.EditedHit.IsTuplet());
  EXPECT_EQ(Form.EditedHit.Velocities[0], 100);
}

TEST_F(EditHitFormTest, SwitchingTheKindKeepsTheFirstVelocityAndNeverAZero) {
  struct Case {
    const char* Name;
    TDrumHit From;
    const char* Button;
    TDrumHit Expected;
  };
  // Single 100 becomes a tuplet of 2 hits over length 1 with velocities 100 and 0; a tuplet led by
  // 64 becomes single 64; a tuplet led by 0 becomes single 1 instead.
  const Case cases[] = {
      {"single to tuplet", Single(100), "RadioButton2", Tuplet(2, 1, {100, 0})},
      {"tuplet to single", Tuplet(3, 2, {64, 80, 70}), "RadioButton1", Single(64)},
      // The single hit of velocity 0 would be an empty step: the tuplet would be deleted.
      {"silent tuplet to single", Tuplet(2, 1, {0, 80}), "RadioButton1", Single(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.From);
    Find<QRadioButton>(c.Button)->click();
    EXPECT_EQ(Form.EditedHit.NumHits, c.Expected.NumHits);
    EXPECT_EQ(Form.EditedHit.PatternLength, c.Expected.PatternLength);
    // Both directions leave TupletStart at -1.
    EXPECT_EQ(Form.EditedHit.TupletStart, -1);
    for (int k = 0; k < c.Expected.NumHits; ++k)
      EXPECT_EQ(Form.EditedHit.Velocities[k], c.Expected.Velocities[k]) << k;
    // The controls show the new kind.
    if (c.Expected.IsTuplet()) {
      EXPECT_EQ(VelEdit(1)->text().toInt(), c.Expected.Velocities[0]);
      EXPECT_EQ(VelEdit(2)->text(), "0");
      EXPECT_TRUE(VelEdit(1)->isEnabled());
    } else {
      EXPECT_EQ(Edit("Edit1")->text().toInt(), c.Expected.Velocities[0]);
      EXPECT_TRUE(Edit("Edit1")->isEnabled());
    }
  }
}

TEST_F(EditHitFormTest, TrackBarsSetLengthAndCountAndTheVelocityEditsShowWhatWillBeStored) {
  // Three hits over length 1, so the slider changes below start from known values.
  Show(Tuplet(3, 1, {90, 80, 70}));
  auto* length = Find<QSlider>("Edit_TupletPatternLength");
  auto* count = Find<QSlider>("Edit_TupletNumHits");
  length->setValue(5);
  EXPECT_EQ(Form.EditedHit.PatternLength, 5);
  EXPECT_EQ(Edit("Edit7")->text(), "5");

  // A velocity typed for a hit beyond the count is dropped when the count grows to it: the
  // edit shows the 0 that OK stores.
  VelEdit(5)->selectAll();
  // VelEdit5 belongs to a hit beyond the count of 3, yet the typed 99 still lands in
  // Velocities[4].
  QTest::keyClicks(VelEdit(5), "99");
  ASSERT_EQ(Form.EditedHit.Velocities[4], 99);
  // Growing the count from 3 to 5 zeroes Velocities[3] and Velocities[4], dropping the 99.
  count->setValue(5);
  EXPECT_EQ(Form.EditedHit.NumHits, 5);
  EXPECT_EQ(Edit("Edit3")->text(), "5");
  EXPECT_EQ(VelEditTexts(),
            (std::vector<std::string>{"90", "80", "70", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(Form.EditedHit.Velocities[4], 0);

  // Shrinking keeps the velocities; growing back zeroes them, and the edits follow.
  count->setValue(2);
  EXPECT_EQ(VelEdit(3)->text(), "70");
  count->setValue(3);
  EXPECT_EQ(VelEdit(3)->text(), "0");
  EXPECT_EQ(Form.EditedHit.Velocities[2], 0);
}

// What the user types or pastes over the whole text of a velocity edit.
struct Typing {
  const char* Name;
  std::function<void(QLineEdit*)> Do;
  // Expected value after the input when it reaches the single-hit edit, whose floor is 1.
  int Single;  // Edit1 afterwards (1..127); -1: unchanged
  // Expected value after the input when it reaches the second tuplet edit, whose floor is 0.
  int Tuplet;  // VelEdit2 afterwards (0..127); -1: unchanged
};

TEST_F(EditHitFormTest, TypedVelocitiesAreHeldToTheirRangeAndOnlyDigitsGetIn) {
  auto type = [](const char* keys) {
    return [keys](QLineEdit* edit) { QTest::keyClicks(edit, keys); };
  };
  auto paste = [](const char* text) {
    return [text](QLineEdit* edit) {
      QApplication::clipboard()->setText(QString::fromLatin1(text));
      edit->paste();
    };
  };
  // Worked ranges: "0" gives 1 for a single hit but 0 in a tuplet, "300" is held to 127, an
  // emptied edit takes the floor, and a paste with any non-digit such as "6a" is rejected whole.
  const Typing cases[] = {
      {"57", type("57"), 57, 57},
      {"0", type("0"), 1, 0},
      {"300", type("300"), 127, 127},
      {"letters", type("abc"), -1, -1},
      {"emptied", [](QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Backspace); }, 1, 0},
      {"pasted digits", paste("64"), 64, 64},
      {"pasted letters", paste("6a"), -1, -1},
  };
  for (const Typing& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(Single(100));
    QLineEdit* single = Edit("Edit1");
    single->selectAll();
    c.Do(single);
    // -1 means the input was refused, so the single hit keeps its 100.
    const int singleExpected = c.Single < 0 ? 100 : c.Single;
    EXPECT_EQ(Form.EditedHit.Velocities[0], singleExpected);
    EXPECT_EQ(single->text(), QString::number(singleExpected));

    Show(Tuplet(3, 1, {90, 80, 70}));
    QLineEdit* second = VelEdit(2);
    second->selectAll();
    c.Do(second);
    // Likewise a refused input leaves the second tuplet velocity at 80.
    const int tupletExpected = c.Tuplet < 0 ? 80 : c.Tuplet;
    EXPECT_EQ(Form.EditedHit.Velocities[1], tupletExpected);
    EXPECT_EQ(second->text(), QString::number(tupletExpected));
    // Editing the second hit must leave the first hit's 90 alone.
    EXPECT_EQ(Form.EditedHit.Velocities[0], 90);
  }
}

TEST_F(EditHitFormTest, UpDownStepsAreEditsHeldToTheirRange) {
  struct Case {
    const char* Name;
    TDrumHit Hit;
    const char* UpDown;
    const char* Arrow;
    int Index;
    int Expected;
  };
  // Single hits step within 1..127 and tuplet hits within 0..127: 1 stepped down stays 1, 127
  // stepped up stays 127, a tuplet velocity of 1 steps down to 0 and no further.
  const Case cases[] = {
      {"single up", Single(100), "UpDown1", "Up", 0, 101},
      {"single down", Single(100), "UpDown1", "Down", 0, 99},
      {"single not below 1", Single(1), "UpDown1", "Down", 0, 1},
      {"single not above 127", Single(127), "UpDown1", "Up", 0, 127},
      {"tuplet up", Tuplet(3, 1, {90, 80, 70}), "VelUpDown3", "Up", 2, 71},
      {"tuplet down to 0", Tuplet(3, 1, {90, 1, 70}), "VelUpDown2", "Down", 1, 0},
      {"tuplet not below 0", Tuplet(3, 1, {90, 0, 70}), "VelUpDown2", "Down", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Show(c.Hit);
    QToolButton* arrow = Arrow(c.UpDown, c.Arrow);
    ASSERT_NE(arrow, nullptr);
    arrow->click();
    EXPECT_EQ(Form.EditedHit.Velocities[c.Index], c.Expected);
    // Only a single hit's first velocity is shown in Edit1; a tuplet's hit at index i is in
    // VelEdit i+1.
    const QString edit = c.Index == 0 && !c.Hit.IsTuplet()
                             ? QStringLiteral("Edit1")
                             : QStringLiteral("VelEdit%1").arg(c.Index + 1);
    EXPECT_EQ(Edit(edit)->text(), QString::number(c.Expected));
  }
}

TEST_F(EditHitFormTest, EscCancelsAndAHiddenDialogIgnoresItsControls) {
  for (const char* target : {"dialog", "edit"}) {
    SCOPED_TRACE(target);
    Show(Single(100));
    // Escape must reject and hide whether the dialog itself or the focused Edit1 receives it.
    QWidget* receiver = std::string(target) == "dialog" ? static_cast<QWidget*>(&Form)
                                                        : static_cast<QWidget*>(Edit("Edit1"));
    QTest::keyClick(receiver, Qt::Key_Escape);
    EXPECT_EQ(Form.result(), QDialog::Rejected);
    EXPECT_FALSE(Form.isVisible());
  }
  // Hidden, the controls are no longer wired to the hit.
  Edit("Edit1")->selectAll();
  QTest::keyClicks(Edit("Edit1"), "5");
  Arrow("UpDown1", "Up")->click();
  Find<QRadioButton>("RadioButton2")->click();
  EXPECT_FALSE(Form.EditedHit.IsTuplet());
  EXPECT_EQ(Form.EditedHit.Velocities[0], 100);

  // OK accepts.
  Show(Single(100));
  Find<QPushButton>("BitBtn1")->click();
  EXPECT_EQ(Form.result(), QDialog::Accepted);
  EXPECT_FALSE(Form.isVisible());
}

}  // namespace
