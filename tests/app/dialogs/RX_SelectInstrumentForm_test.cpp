// The select-instrument dialog: a click chooses at once, OK takes the current row however it
// was reached, Escape chooses nothing.
#include <gtest/gtest.h>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/dialogs/RX_SelectInstrumentForm.h"

namespace {

const std::vector<std::string> Names = {"Kick", "Snare", "Hat"};

TEST(SelectInstrumentForm, ListsTheNamesWithTheTracksInstrumentCurrent) {
  TRX_SelectInstrumentForm form;
  EXPECT_EQ(form.windowTitle(), "Select instrument");
  form.Prepare(Names, 2);
  QListWidget& list = *form.InstrumentListBox();
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.item(1)->text(), "Snare");
  EXPECT_EQ(list.currentRow(), 2);
  EXPECT_EQ(form.SelectedInstrument(), 2);
  // Preparing again replaces the rows rather than adding to them (3 becomes 1), and -1 leaves no
  // instrument selected.
  form.Prepare({"Kick"}, -1);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(form.SelectedInstrument(), -1);
}

TEST(SelectInstrumentForm, OkTakesTheCurrentRowHoweverItWasReached) {
  TRX_SelectInstrumentForm form;
  form.show();
  form.Prepare(Names, 0);
  // Down moves the current row from 0 to 1 without closing the dialog; only the OK click accepts,
  // reporting row 1.
  QTest::keyClick(form.InstrumentListBox(), Qt::Key_Down);
  form.OkButton()->click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SelectedInstrument(), 1);
}

TEST(SelectInstrumentForm, ClickingANameChoosesItAtOnceAndEscapeChoosesNothing) {
  TRX_SelectInstrumentForm form;
  form.show();
  form.Prepare(Names, 0);
  QListWidget& list = *form.InstrumentListBox();
  const QRect hat = list.visualItemRect(list.item(2));
  // Mouse events go to the viewport, which holds the items, at the centre of row 2's rectangle.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, hat.center());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.SelectedInstrument(), 2);

  form.show();
  // The result starts as Accepted, so Rejected afterwards can only come from Escape.
  form.setResult(QDialog::Accepted);
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

}  // namespace
