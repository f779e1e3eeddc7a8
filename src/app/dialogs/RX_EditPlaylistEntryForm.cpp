/*
 * Builds the fixed-layout dialog for a sequence entry. showEvent fills the list and the repeats
 * edit from PatternNames, EntryPatternIndex and EntryRepeats. The click handler, RepeatsEdited and
 * accept write the two values back, and the caller reads them after OK.
 */
#include "app/dialogs/RX_EditPlaylistEntryForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

TRX_EditPlaylistEntryForm::TRX_EditPlaylistEntryForm(QWidget* parent) : TTiledDialog(parent) {
  setObjectName("RX_EditPlaylistEntryForm");
  setWindowTitle("Song sequence entry settings");
  setFixedSize(217, 192);
  CentreOnMainWindowWhenShown();

  PatternList = new QListWidget(this);
  PatternList->setObjectName("PatternListBox");
  PatternList->setGeometry(8, 8, 201, 117);
  PatternList->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click both picks the pattern and closes the dialog; accept then takes the current row, which
  // the click has just set.
  connect(PatternList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    EntryPatternIndex = PatternList->row(item);
    accept();
  });

  auto* label = new QLabel("Number of repeats", this);
  label->setGeometry(8, 136, 110, 16);
  Repeats = new QLineEdit(this);
  Repeats->setObjectName("RepeatsEdit");
  Repeats->setGeometry(120, 133, 41, 21);
  Repeats->setMaxLength(MaxRepeatsLength);
  // Only digits: a validator rejects a pasted text as a whole, as it does a typed key.
  Repeats->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Repeats));
  label->setBuddy(Repeats);
  connect(Repeats, &QLineEdit::textEdited, this, &TRX_EditPlaylistEntryForm::RepeatsEdited);

  Ok = new QPushButton("OK", this);
  Ok->setObjectName("OkButton");
  Ok->setGeometry(134, 160, 75, 25);
  Ok->setDefault(true);
  connect(Ok, &QPushButton::clicked, this, &TRX_EditPlaylistEntryForm::accept);
}

void TRX_EditPlaylistEntryForm::showEvent(QShowEvent* event) {
  // The patterns may have changed since the last showing.
  PatternList->clear();
  PatternList->addItems(PatternNames);
  // An index outside the list selects no row, and accept then leaves EntryPatternIndex as it was.
  PatternList->setCurrentRow(
      EntryPatternIndex >= 0 && EntryPatternIndex < PatternList->count() ? EntryPatternIndex : -1);
  Repeats->setText(QString::number(EntryRepeats));
  TTiledDialog::showEvent(event);
  // The focus is set after the base showEvent, so typing replaces the whole count at once.
  Repeats->setFocus();
  Repeats->selectAll();
}

// textEdited comes only from the user, so the setText below does not call this again. An empty
// field or "0" becomes 1, and "007" becomes 7 and is rewritten as "7"; three digits cap the count
// at 999.
void TRX_EditPlaylistEntryForm::RepeatsEdited(const QString& text) {
  bool number = false;
  int repeats = text.toInt(&number);
  if (!number || repeats < 1) repeats = 1;
  EntryRepeats = repeats;
  const QString shown = QString::number(repeats);
  if (text != shown) Repeats->setText(shown);
}

void TRX_EditPlaylistEntryForm::accept() {
  // A pattern reached with the arrow keys counts as much as one clicked.
  if (PatternList->currentRow() >= 0) EntryPatternIndex = PatternList->currentRow();
  TTiledDialog::accept();
}
