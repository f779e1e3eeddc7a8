// The hit template panel: what its controls accept, which of them are enabled, and that a
// click in the grid places what the panel shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <string>

#include "MainFormFixture.h"
#include "app/grid/PatternGrid.h"
#include "app/panels/HitTemplatePanel.h"
#include "app/panels/PatternPanel.h"
#include "app/panels/UpDown.h"
#include "model/Song.h"

namespace {

class HitTemplatePanel : public MainFormFixture {
 protected:
  void SetUp() override {
    MainFormFixture::SetUp();
    Open(RUXBEAT_DEMO_SONG);
  }
  template <class T>
  T& Control(const QString& name) const {
    T* control = Window->HitTemplatePanel().findChild<T*>(name);
    if (!control) throw std::runtime_error("no control " + name.toStdString());
    return *control;
  }
  QLineEdit& Edit(const QString& name) const { return Control<QLineEdit>(name); }
  // What the edit does when the user changes its text to `text` (by whatever way got past its
  // validator).
  static void UserEdits(QLineEdit& edit, const QString& text) {
    // Setting the text alone does not emit textEdited, so the signal is emitted by hand to run the
    // panel's handling of a user edit, which clamps the text and updates the template.
    edit.setText(text);
    emit edit.textEdited(text);
  }
  // The window's current hit template, read after each edit to see what the panel stored.
  const THitTemplate& Template() const { return Window->HitTemplate(); }
};

// Each case types one text into one field and checks both the text the field then shows and the
// value the template then holds.
TEST_F(HitTemplatePanel, EditedNumbersAreHeldToTheirLimits) {
  const QString thirtyDigits(30, QChar('9'));
  struct Case {
    const char* Edit;
    QString Typed;
    QString Shown;
    int THitTemplate::*Value;  // null for the tuplet velocity of VelEdit3
    int Expected;
  };
  // Cases cover values in range, below the minimum, non-digits, empty, above the maximum, and
  // thirty digits, too many for an int. For example, "250" in the hit velocity shows and stores
  // 127, and "0" becomes 1 there but stays 0 in VelEdit3.
  const Case cases[] = {
      {"Template_HitVelocity", "64", "64", &THitTemplate::HitVelocity, 64},
      {"Template_HitVelocity", "0", "1", &THitTemplate::HitVelocity, 1},
      {"Template_HitVelocity", "abc", "1", &THitTemplate::HitVelocity, 1},
      // Emptied, the field waits for the next digit (a click meanwhile uses the lowest).
      {"Template_HitVelocity", "", "", &THitTemplate::HitVelocity, 1},
      {"Template_HitVelocity", "250", "127", &THitTemplate::HitVelocity, 127},
      {"Template_HitVelocity", thirtyDigits, "127", &THitTemplate::HitVelocity, 127},
      {"Template_VelocityRandomizationPercent", "50", "50", &THitTemplate::RandomizationPercent,
       50},
      {"Template_VelocityRandomizationPercent", "0", "1", &THitTemplate::RandomizationPercent, 1},
      {"Template_VelocityRandomizationPercent", "abc", "1", &THitTemplate::RandomizationPercent, 1},
      {"Template_VelocityRandomizationPercent", "", "", &THitTemplate::RandomizationPercent, 1},
      {"Template_VelocityRandomizationPercent", "250", "100", &THitTemplate::RandomizationPercent,
       100},
      {"Template_VelocityRandomizationPercent", thirtyDigits, "100",
       &THitTemplate::RandomizationPercent, 100},
      // The individual velocities allow 0.
      {"VelEdit3", "0", "0", nullptr, 0},
      {"VelEdit3", "", "0", nullptr, 0},
      {"VelEdit3", "250", "127", nullptr, 127},
      {"VelEdit3", thirtyDigits, "127", nullptr, 127},
      {"VelEdit3", "007", "7", nullptr, 7},
  };
  // Every case starts from the field text "42", whatever the previous case left.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Edit) + " <- \"" + c.Typed.toStdString() + "\"");
    QLineEdit& edit = Edit(c.Edit);
    // This setText emits no textEdited, so only the typed text reaches the template.
    edit.setText("42");
    UserEdits(edit, c.Typed);
    EXPECT_EQ(edit.text(), c.Shown);
    // VelEdit3 has no member pointer in its cases; its value is entry 2 of TupletVelocities.
    EXPECT_EQ(c.Value ? Template().*c.Value : Template().TupletVelocities[2], c.Expected);
  }
}

// Backspace over the whole number then a digit gives that digit; an empty field is given its
// lowest value only when the edit is committed, by Return or by leaving the field.
TEST_F(HitTemplatePanel, AClearedNumberWaitsForTheCommit) {
  struct Case {
    const char* Edit;
    int THitTemplate::*Value;
    bool ByReturn;
  };
  // Both fields are tried, each committed once by Return and once by moving the focus away.
  const Case cases[] = {
      {"Template_HitVelocity", &THitTemplate::HitVelocity, true},
      {"Template_HitVelocity", &THitTemplate::HitVelocity, false},
      {"Template_VelocityRandomizationPercent", &THitTemplate::RandomizationPercent, true},
      {"Template_VelocityRandomizationPercent", &THitTemplate::RandomizationPercent, false},
  };
  // Keyboard focus, and the focus-out that commits a field, need a window that is shown and
  // exposed.
  Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Edit) + (c.ByReturn ? " by Return" : " by leaving"));
    QLineEdit& edit = Edit(c.Edit);
    edit.setFocus();
    edit.setText("96");
    // With the cursor after the last digit and nothing selected, the two Backspaces delete "6" and
    // then "9".
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
    QTest::keyClick(&edit, Qt::Key_5);
    EXPECT_EQ(edit.text(), "5");
    // A digit typed into an emptied field reaches the template at once, before any commit.
    EXPECT_EQ(Template().*c.Value, 5);

    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "");
    if (c.ByReturn)
      QTest::keyClick(&edit, Qt::Key_Return);
    else
      Window->PatternPanel().PatternGrid()->setFocus();
    // The commit may arrive through the event loop after the focus change, so the check retries
    // until the emptied field shows the lowest value, 1.
    QTRY_COMPARE(edit.text(), QString("1"));
    EXPECT_EQ(Template().*c.Value, 1);
  }
}

TEST_F(HitTemplatePanel, OnlyDigitsCanBeTypedOrPasted) {
  QLineEdit& velocity = Edit("Template_HitVelocity");
  velocity.setFocus();
  // With everything selected, the typed text replaces the demo song's value.
  velocity.selectAll();
  // The validator refuses a, -, b and the full stop one by one, leaving "250", which the panel
  // clamps to 127.
  QTest::keyClicks(&velocity, "2a5-b0.");
  EXPECT_EQ(velocity.text(), "127") << "250 typed, the rest refused";
  EXPECT_EQ(Template().HitVelocity, 127);

  QLineEdit& percent = Edit("Template_VelocityRandomizationPercent");
  // Each pasted text holds a letter, a sign, a decimal point or a space, and is refused as a
  // whole, so "25" stays.
  for (const char* pasted : {"12ab", "-5", "1.5", " 7"}) {
    SCOPED_TRACE(pasted);
    percent.setText("25");
    percent.selectAll();
    QApplication::clipboard()->setText(pasted);
    percent.paste();
    EXPECT_EQ(percent.text(), "25");
  }
  // A paste of digits alone replaces the selection and reaches the template.
  QApplication::clipboard()->setText("40");
  percent.selectAll();
  percent.paste();
  EXPECT_EQ(percent.text(), "40");
  EXPECT_EQ(Template().RandomizationPercent, 40);
}

TEST_F(HitTemplatePanel, UpDownsStepWithinTheirLimits) {
  // Own velocities are switched on first, because VelEdit9 and VelUpDown9 are disabled while they
  // are off.
  Control<QCheckBox>("Template_TupletIndividualVelocities").setChecked(true);
  struct Case {
    const char* UpDown;
    const char* Edit;
    const char* Start;
    int Delta;
    const char* Shown;
  };
  // Each field kind is stepped up at its maximum and down at its minimum. The tuplet velocity's
  // minimum is 0, the others' is 1.
  const Case cases[] = {
      {"Template_SingleHitVelocityUpDown", "Template_HitVelocity", "96", 1, "97"},
      {"Template_SingleHitVelocityUpDown", "Template_HitVelocity", "127", 1, "127"},
      {"Template_SingleHitVelocityUpDown", "Template_HitVelocity", "1", -1, "1"},
      {"VelUpDown9", "VelEdit9", "1", -1, "0"},
      {"VelUpDown9", "VelEdit9", "0", -1, "0"},
      {"VelUpDown9", "VelEdit9", "127", 1, "127"},
      {"Template_VelocityRandomizationPercentUpDown", "Template_VelocityRandomizationPercent",
       "100", 1, "100"},
      {"Template_VelocityRandomizationPercentUpDown", "Template_VelocityRandomizationPercent", "25",
       -1, "24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.UpDown) + " from " + c.Start);
    QLineEdit& edit = Edit(c.Edit);
    edit.setText(c.Start);
    // The up-down steps from the edit's current text, here the Start value just set.
    Control<TUpDown>(c.UpDown).Step(c.Delta);
    EXPECT_EQ(edit.text(), c.Shown);
    // The arrow keys in the edit step it the same way.
    edit.setText(c.Start);
    QTest::keyClick(&edit, c.Delta > 0 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(edit.text(), c.Shown);
  }
  // The template keeps the last stepped values: VelEdit9's last case leaves 127, and the last
  // percent case steps 25 down to 24.
  EXPECT_EQ(Template().TupletVelocities[8], 127);
  EXPECT_EQ(Template().RandomizationPercent, 24);
}

TEST_F(HitTemplatePanel, CheckBoxesEnableTheirControls) {
  auto& individual = Control<QCheckBox>("Template_TupletIndividualVelocities");
  auto& randomize = Control<QCheckBox>("Template_RandomizeHitVelocity");
  QList<QWidget*> velocityControls;
  // Nine tuplet velocity edits and up-downs are named VelEdit1 to VelEdit9 and VelUpDown1 to
  // VelUpDown9.
  for (int n = 1; n <= 9; ++n) {
    velocityControls << &Edit(QString("VelEdit%1").arg(n))
                     << &Control<TUpDown>(QString("VelUpDown%1").arg(n));
  }
  const QList<QWidget*> percentControls = {
      &Control<QWidget>("Label7"), &Edit("Template_VelocityRandomizationPercent"),
      &Control<TUpDown>("Template_VelocityRandomizationPercentUpDown"),
      &Control<QWidget>("Label8")};
  // Returns true only if every widget's enabled state equals `enabled`; an empty list gives true.
  auto allEnabled = [](const QList<QWidget*>& widgets, bool enabled) {
    for (QWidget* w : widgets)
      if (w->isEnabled() != enabled) return false;
    return true;
  };

  // As the window starts: own velocities off, randomizing on.
  EXPECT_FALSE(individual.isChecked());
  EXPECT_TRUE(randomize.isChecked());
  EXPECT_TRUE(allEnabled(velocityControls, false));
  EXPECT_TRUE(allEnabled(percentControls, true));

  // Each pass sets the two boxes opposite ways, so across both passes each group is seen both
  // enabled and disabled. The template flags follow the boxes.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    individual.setChecked(on);
    randomize.setChecked(!on);
    EXPECT_TRUE(allEnabled(velocityControls, on));
    EXPECT_TRUE(allEnabled(percentControls, !on));
    EXPECT_EQ(Template().IndividualTupletVelocities, on);
    EXPECT_EQ(Template().Randomize, !on);
  }
}

TEST_F(HitTemplatePanel, F9AndF10SwitchBetweenSinglesAndTuplets) {
  auto& singles = Control<QRadioButton>("SingleHitRadioButton");
  auto& tuplets = Control<QRadioButton>("TupletRadioButton");
  ASSERT_TRUE(singles.isChecked());
  // F10 is pressed twice to check that pressing it with tuplets already on keeps tuplets. F9 then
  // returns to single hits.
  for (auto [key, tuplet] :
       {std::pair{Qt::Key_F10, true}, std::pair{Qt::Key_F10, true}, std::pair{Qt::Key_F9, false}}) {
    SCOPED_TRACE(key);
    Press(key);
    EXPECT_EQ(tuplets.isChecked(), tuplet);
    EXPECT_EQ(singles.isChecked(), !tuplet);
    EXPECT_EQ(Template().Tuplet, tuplet);
  }
}

TEST_F(HitTemplatePanel, AClickPlacesWhatThePanelShows) {
  TPatternGrid& grid = *Window->PatternPanel().PatternGrid();
  // Scrolled to the top left so the cells of steps 0 to 3 on track 0 are in view for clicking.
  grid.horizontalScrollBar()->setValue(0);
  grid.verticalScrollBar()->setValue(0);
  TDrumPattern& pattern = *Window->Song().Patterns[Window->CurrentPattern()];
  ASSERT_GE(pattern.StepCount(), 4);
  for (int step = 0; step < 4; ++step) pattern.SetTrackSingleHit(0, step, 0);
  auto click = [&](int step) {
    // Grid cells are offset by one on both axes: column 0 holds the track headings and row 1 is
    // track 0, so step s is column s + 1.
    const QPoint at = grid.Geometry().CellRect({step + 1, 1}, grid.ScrollOffset()).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
  };

  // Randomizing is turned off so the placed velocities equal the typed ones.
  Control<QCheckBox>("Template_RandomizeHitVelocity").setChecked(false);
  // A tuplet of four hits over two steps with velocities of its own.
  Press(Qt::Key_F10);
  Control<QCheckBox>("Template_TupletIndividualVelocities").setChecked(true);
  for (int n = 1; n <= 4; ++n)
    UserEdits(Edit(QString("VelEdit%1").arg(n)), QString::number(n * 10));
  // Four hits over two steps; the sliders' edits mirror their values.
  Control<QSlider>("Template_TupletNumHits").setValue(4);
  Control<QSlider>("Template_TupletPatternLength").setValue(2);
  EXPECT_EQ(Edit("Template_TupletNumHitsEdit").text(), "4");
  EXPECT_EQ(Edit("Template_TupletPatternLengthEdit").text(), "2");
  click(0);
  ASSERT_NE(pattern.Tracks[0]->Hits[0], nullptr);
  const TDrumHit& tuplet = *pattern.Tracks[0]->Hits[0];
  EXPECT_EQ(tuplet.NumHits, 4);
  EXPECT_EQ(tuplet.PatternLength, 2);
  // VelEdit1 to VelEdit4 were given 10, 20, 30 and 40, and the tuplet holds them in that order.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tuplet.Velocities[i], (i + 1) * 10) << i;

  // A single hit at the velocity typed in.
  Press(Qt::Key_F9);
  UserEdits(Edit("Template_HitVelocity"), "64");
  // Step 2 lies just past steps 0 and 1, which the two-step tuplet covers.
  click(2);
  ASSERT_NE(pattern.Tracks[0]->Hits[2], nullptr);
  EXPECT_FALSE(pattern.Tracks[0]->Hits[2]->IsTuplet());
  EXPECT_EQ(pattern.Tracks[0]->Hits[2]->Velocities[0], 64);
}

}  // namespace
