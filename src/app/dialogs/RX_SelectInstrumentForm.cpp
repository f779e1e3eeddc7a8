/*
 * Builds the instrument picker: a list above a centred default OK button, in a fixed-size tool
 * window. Selected follows the current row, and a click on an item or OK sets it from that row and
 * accepts at once. The constructor leaves the list empty; Prepare fills it and sets the starting
 * row.
 */
#include "app/dialogs/RX_SelectInstrumentForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TRX_SelectInstrumentForm::TRX_SelectInstrumentForm(QWidget* parent) : TTiledDialog(parent) {
  setObjectName("RX_SelectInstrumentForm");
  setWindowTitle("Select instrument");
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(217, 191);
  List = new QListWidget(this);
  List->setObjectName("InstrumentListBox");
  OK = new QPushButton("OK", this);
  OK->setObjectName("OkButton");
  OK->setDefault(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(List, 1);
  layout->addWidget(OK, 0, Qt::AlignHCenter);

  // Whatever makes a row current (a click, the arrow keys) makes it the choice.
  connect(List, &QListWidget::currentRowChanged, this, [this](int row) { Selected = row; });
  connect(List, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    Selected = List->row(item);
    accept();
  });
  connect(OK, &QPushButton::clicked, this, [this] {
    Selected = List->currentRow();
    accept();
  });
}

void TRX_SelectInstrumentForm::Prepare(const std::vector<std::string>& names, int selected) {
  List->clear();
  for (const std::string& name : names) List->addItem(QString::fromStdString(name));
  // An index outside the names leaves no row current: with three names, 5 or -2 both give -1.
  List->setCurrentRow(selected >= 0 && selected < List->count() ? selected : -1);
  // Read back from the list, so Selected matches what is actually shown even when no row could be
  // made current.
  Selected = List->currentRow();
  List->setFocus();
}
