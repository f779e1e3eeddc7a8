#pragma once

#include <string>
#include <vector>

#include "app/dialogs/TiledDialog.h"

class QListWidget;
class QPushButton;

// "Select instrument": the song's instrument names in a list. Clicking a name chooses it and
// closes the dialog with OK at once; "OK" takes the current row, however it was reached (by
// mouse or by keys); Escape closes without OK.
class TRX_SelectInstrumentForm : public TTiledDialog {
  Q_OBJECT

 public:
  explicit TRX_SelectInstrumentForm(QWidget* parent = nullptr);

  // Lists `names` with row `selected` current (-1: none).
  void Prepare(const std::vector<std::string>& names, int selected);
  // The chosen instrument's index, or -1.
  int SelectedInstrument() const { return Selected; }

  QListWidget* InstrumentListBox() const { return List; }
  QPushButton* OkButton() const { return OK; }

 private:
  int Selected = -1;
  QListWidget* List;
  QPushButton* OK;
};
