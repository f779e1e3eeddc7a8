// The program's dialogs open centred on the main window, as laid out, each time they are shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/dialogs/RX_AboutForm.h"
#include "app/dialogs/RX_EditHitForm.h"
#include "app/dialogs/RX_EditInstrumentForm.h"
#include "app/dialogs/RX_EditPlaylistEntryForm.h"
#include "app/dialogs/RX_OptionsForm.h"
#include "app/logic/SampleKeeper.h"

namespace {

// Each dialog in turn is shown twice over the main window, with the window in a different place
// each time.
TEST(TiledDialogTest, DialogsOpenCentredOnTheMainWindowWhereverItIs) {
  QWidget main;
  main.setGeometry(60, 40, 1000, 700);
  main.show();
  // The main window has to be exposed first so its frameGeometry includes the real window frame
  // that the dialog's centre is compared with.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // The keeper outlives every dialog because the instrument form receives it through a lambda that
  // captures by reference.
  TSampleKeeper keeper;
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TTiledDialog>()> Make;
  };
  const TCase cases[] = {
      {"About", [&] { return std::make_unique<TRX_AboutForm>(&main); }},
      {"Options", [&] { return std::make_unique<TRX_OptionsForm>(&main); }},
      {"Hit", [&] { return std::make_unique<TRX_EditHitForm>(&main); }},
      {"Entry", [&] { return std::make_unique<TRX_EditPlaylistEntryForm>(&main); }},
      {"Instrument", [&] { return std::make_unique<TRX_EditInstrumentForm>(keeper, &main); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // One dialog object is used for both shows, so the second show checks that it centres again
    // after being hidden.
    std::unique_ptr<TTiledDialog> dialog = c.Make();
    // Shown twice, the main window moved and resized in between: centred both times.
    for (const QRect& place : {QRect(60, 40, 1000, 700), QRect(300, 200, 900, 640)}) {
      main.setGeometry(place);
      dialog->show();
      // Lets the show, move and resize take effect before any geometry is read.
      QApplication::processEvents();
      const QPoint off = dialog->frameGeometry().center() - main.frameGeometry().center();
      // One pixel of slack allows for the integer halving in QRect::center() when the sizes are
      // odd.
      EXPECT_LE(std::abs(off.x()), 1) << off.x() << "," << off.y();
      EXPECT_LE(std::abs(off.y()), 1) << off.x() << "," << off.y();
      dialog->hide();
    }
  }
}

}  // namespace
