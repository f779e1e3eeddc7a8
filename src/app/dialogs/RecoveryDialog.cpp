/*
 * Shows the recovery session's snapshots as rows keyed by their path and turns each button into
 * one call on the session for the selected row. After an answer succeeds, the row with that path
 * goes, a neighbouring row is selected and the buttons are set again from the session's state.
 * When the session runs empty, the dialog accepts itself. The session index is found again from
 * the path on every action, and Recovered holds the single recovered song, which keeps Recover
 * disabled once set.
 */
#include "app/dialogs/RecoveryDialog.h"

#include <algorithm>
#include <memory>

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/dialogs/MessageBoxPrompt.h"
#include "app/logic/DocumentFileNames.h"
#include "app/logic/FileChooser.h"
#include "audio/Prompt.h"

namespace {

// Each row knows its snapshot by its path: rows and the session's list both shrink as
// snapshots are answered, so their positions are not to be trusted to stay in step.
constexpr int PathRole = Qt::UserRole;

// The widest the file column starts at; a longer name is shortened in its middle there and
// shown whole below the list and in the row's tip.
constexpr int FileColumnWidth = 260;

// A null item (no current row) gives an empty array, which SelectedIndex reads as no selection.
QByteArray PathOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, PathRole).toByteArray() : QByteArray();
}

}  // namespace

TRecoveryDialog::TRecoveryDialog(TRecoverySession& session, TFileChooser& files, int numBackups,
                                 QWidget* parent)
    : TTiledDialog(parent), Session(session), Files(files), NumBackups(numBackups) {
  setWindowTitle(QStringLiteral("Recover unsaved songs"));
  setObjectName(QStringLiteral("RX_RecoveryForm"));
  resize(760, 340);

  auto* intro = new QLabel(
      QStringLiteral("Ruxbeat ended without saving the changes to these songs. For each one, "
                     "choose what becomes of it."),
      this);
  intro->setWordWrap(true);

  Rows = new QTreeWidget(this);
  Rows->setObjectName(QStringLiteral("RecoveryList"));
  Rows->setRootIsDecorated(false);
  Rows->setTextElideMode(Qt::ElideMiddle);
  Rows->setHeaderLabels({QStringLiteral("Song"), QStringLiteral("File"),
                         QStringLiteral("Last snapshot"),
                         QStringLiteral("Compared with the file")});
  Rows->header()->setStretchLastSection(true);

  Details = new QLabel(this);
  Details->setObjectName(QStringLiteral("RecoveryDetails"));
  Details->setWordWrap(true);
  // Plain text, so names and explanations are shown as written and never taken for markup.
  Details->setTextFormat(Qt::PlainText);
  Details->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Note = new QLabel(this);
  Note->setObjectName(QStringLiteral("RecoveryNote"));
  Note->setWordWrap(true);
  Note->setTextFormat(Qt::PlainText);
  Note->hide();

  RecoverButton = new QPushButton(QStringLiteral("&Recover"), this);
  RecoverButton->setObjectName(QStringLiteral("RecoverButton"));
  RecoverButton->setDefault(true);
  SaveAsButton = new QPushButton(QStringLiteral("&Save as..."), this);
  SaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
  DiscardButton = new QPushButton(QStringLiteral("&Discard"), this);
  DiscardButton->setObjectName(QStringLiteral("DiscardButton"));
  LaterButton = new QPushButton(QStringLiteral("&Later"), this);
  LaterButton->setObjectName(QStringLiteral("LaterButton"));
  CloseButton = new QPushButton(QStringLiteral("&Close"), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setToolTip(QStringLiteral("The songs still listed are offered again next time."));
  connect(RecoverButton, &QPushButton::clicked, this, &TRecoveryDialog::RecoverSelected);
  connect(SaveAsButton, &QPushButton::clicked, this, &TRecoveryDialog::SaveSelectedAs);
  connect(DiscardButton, &QPushButton::clicked, this, &TRecoveryDialog::DiscardSelected);
  connect(LaterButton, &QPushButton::clicked, this, &TRecoveryDialog::KeepSelectedForLater);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(Rows, &QTreeWidget::itemSelectionChanged, this, &TRecoveryDialog::UpdateButtons);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(RecoverButton);
  buttons->addWidget(SaveAsButton);
  buttons->addWidget(DiscardButton);
  buttons->addWidget(LaterButton);
  buttons->addSpacing(12);
  buttons->addWidget(CloseButton);
  auto* column = new QVBoxLayout(this);
  column->addWidget(intro);
  column->addWidget(Rows, 1);
  column->addWidget(Details);
  column->addWidget(Note);
  column->addLayout(buttons);

  // Runs last, since it ends in UpdateButtons and needs every button already made.
  Fill();
}

void TRecoveryDialog::Fill() {
  Rows->clear();
  for (int i = 0; i < Session.Count(); ++i) {
    const TRecoveryCandidate& candidate = Session.At(i);
    const QString when = QDateTime::fromMSecsSinceEpoch(candidate.TakenMs())
                             .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    auto* row = new QTreeWidgetItem({QString::fromStdString(candidate.SongName()),
                                     QString::fromStdString(candidate.FileText()), when,
                                     QString::fromStdString(candidate.DifferenceText())});
    row->setData(0, PathRole, QByteArray::fromStdString(candidate.Path));
    const QString explanation = QString::fromStdString(candidate.Explanation());
    for (int column = 0; column < Rows->columnCount(); ++column)
      row->setToolTip(column, explanation);
    // The file column's tip is the whole file text instead of the explanation, as that column may
    // be cut short.
    row->setToolTip(1, QString::fromStdString(candidate.FileText()));
    Rows->addTopLevelItem(row);
  }
  // Only the first three columns fit their contents; the last one stretches. The file column is
  // then capped: a name needing 400 pixels gets 260, one needing 150 keeps 150.
  for (int column = 0; column < 3; ++column) Rows->resizeColumnToContents(column);
  Rows->setColumnWidth(1, std::min(Rows->columnWidth(1), FileColumnWidth));
  if (Session.Count() > 0) Rows->setCurrentItem(Rows->topLevelItem(0));
  // Called here as well, because an empty session selects nothing and so sends no selection
  // signal.
  UpdateButtons();
}

int TRecoveryDialog::SelectedIndex() const {
  // Searching by path each time keeps the index right after earlier rows and snapshots were
  // removed.
  const QByteArray path = PathOf(Rows->currentItem());
  if (path.isEmpty()) return -1;
  for (int i = 0; i < Session.Count(); ++i) {
    if (Session.At(i).Path == path.toStdString()) return i;
  }
  return -1;
}

void TRecoveryDialog::UpdateButtons() {
  const int index = SelectedIndex();
  // Recover and Save as need a readable snapshot; Discard and Later need only a selection, so a
  // damaged snapshot can still be removed or set aside.
  const bool readable = index >= 0 && Session.Readable(index);
  // The window opens one song: once one is chosen, the others can only be saved or set aside.
  RecoverButton->setEnabled(readable && !Recovered);
  SaveAsButton->setEnabled(readable);
  DiscardButton->setEnabled(index >= 0);
  LaterButton->setEnabled(index >= 0);
  Details->setText(index >= 0 ? QString::fromStdString(Session.At(index).Explanation())
                              : QString());
}

void TRecoveryDialog::RemoveRow(const std::string& path) {
  const QByteArray key = QByteArray::fromStdString(path);
  for (int row = 0; row < Rows->topLevelItemCount(); ++row) {
    if (PathOf(Rows->topLevelItem(row)) != key) continue;
    {
      // The selection moves while the row is taken out; the buttons follow once it is gone.
      const QSignalBlocker quiet(Rows);
      // Taking the item hands it over, so it is deleted here.
      delete Rows->takeTopLevelItem(row);
    }
    const int count = Rows->topLevelItemCount();
    // The row that took its place is selected, or the new last one: removing row 2 of 3 selects
    // row 1, removing row 0 selects the row that was below it.
    if (count > 0) Rows->setCurrentItem(Rows->topLevelItem(std::min(row, count - 1)));
    break;
  }
  // Runs even when no row had the path, and after the blocked signals, so buttons and details
  // match the new selection.
  UpdateButtons();
}

void TRecoveryDialog::CloseWhenEmpty() {
  // Called after each answer, so answering the last snapshot closes the dialog without a press of
  // Close.
  if (Session.Count() == 0) accept();
}

void TRecoveryDialog::RecoverSelected() {
  const int index = SelectedIndex();
  if (index < 0 || Recovered) return;
  // Path and name are copied first, so they do not rest on the session entry after Recover has
  // answered it.
  const std::string path = Session.At(index).Path;
  const std::string name = Session.At(index).SongName();
  Recovered = Session.Recover(index);
  // A failed recovery keeps the row and leaves Recover enabled for another try.
  if (!Recovered) return;
  RemoveRow(path);
  // With nothing left to answer, the dialog closes at once and no note is needed.
  if (Session.Count() == 0) {
    accept();
    return;
  }
  Note->setText(QStringLiteral("\u201c%1\u201d opens in the window when you close this list. The "
                               "window holds one song at a time: save the others as files, "
                               "discard them, or keep them for later.")
                    .arg(QString::fromStdString(name)));
  Note->show();
  // Recover is now disabled, so Return moves to Close.
  RecoverButton->setDefault(false);
  CloseButton->setDefault(true);
}

void TRecoveryDialog::SaveSelectedAs() {
  const int index = SelectedIndex();
  if (index < 0 || !Session.Readable(index)) return;
  const TRecoveryCandidate& candidate = Session.At(index);
  const std::string path = candidate.Path;
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::SaveSongAs;
  request.Filter = "Ruxbeat songs (*.rx)";
  request.DefaultSuffix = "rx";
  const std::string& own = candidate.Content->Header.SongFile;
  // The snapshot's own file is suggested; a song never saved gets a name made from its song name.
  request.FileName = own.empty() ? FileNameFromSongName(candidate.SongName()) : own;
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return;
  const std::string fileName = ChangeFileExtension(*chosen, ".rx");
  // The overwrite question checks the name after the extension change, which is the file SaveAs
  // writes.
  if (QFileInfo::exists(QString::fromStdString(fileName)) &&
      TPrompt::Current().Ask("Do you really want to overwrite this song?", TPromptIcon::Warning,
                             TPromptButtons::YesNo) != TPromptAnswer::Yes) {
    return;
  }
  std::string error;
  // On failure the error is shown and the row stays, so another file can be tried.
  if (!Session.SaveAs(index, fileName, NumBackups, error)) {
    TPrompt::Current().Ask(error, TPromptIcon::Error, TPromptButtons::Ok);
    return;
  }
  RemoveRow(path);
  CloseWhenEmpty();
}

void TRecoveryDialog::DiscardSelected() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const TRecoveryCandidate& candidate = Session.At(index);
  const std::string path = candidate.Path;
  // A snapshot without content is a damaged one, and its question says so rather than naming a
  // song.
  const std::string question = candidate.Content
                                   ? "Discard the unsaved changes to \"" + candidate.SongName() +
                                         "\"? They cannot be recovered afterwards."
                                   : "Discard this damaged snapshot? It is removed for good.";
  // Losing work takes a deliberate Yes: Return answers No.
  const std::unique_ptr<QMessageBox> box =
      TMessageBoxPrompt::MakeBox(question, TPromptIcon::Confirmation, TPromptButtons::YesNo, this);
  box->setDefaultButton(QMessageBox::No);
  box->exec();
  // Any answer but Yes, closing the box included, leaves the snapshot as it is.
  if (box->standardButton(box->clickedButton()) != QMessageBox::Yes) return;
  Session.Discard(index);
  RemoveRow(path);
  CloseWhenEmpty();
}

void TRecoveryDialog::KeepSelectedForLater() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const std::string path = Session.At(index).Path;
  // The snapshot stays for the next start; only its row goes from this list.
  Session.Later(index);
  RemoveRow(path);
  CloseWhenEmpty();
}
