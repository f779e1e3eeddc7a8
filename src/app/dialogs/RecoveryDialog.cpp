#include "app/dialogs/RecoveryDialog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/logic/DocumentFileNames.h"
#include "app/logic/FileChooser.h"
#include "audio/Prompt.h"

TRecoveryDialog::TRecoveryDialog(TRecoverySession& session, TFileChooser& files, int numBackups,
                                 QWidget* parent)
    : TTiledDialog(parent), Session(session), Files(files), NumBackups(numBackups) {
  setWindowTitle(QStringLiteral("Recover unsaved songs"));
  setObjectName(QStringLiteral("RX_RecoveryForm"));
  resize(720, 300);

  auto* intro = new QLabel(
      QStringLiteral("Ruxbeat ended without saving the changes to these songs. For each one, "
                     "choose what becomes of it."),
      this);
  intro->setWordWrap(true);

  Rows = new QTreeWidget(this);
  Rows->setObjectName(QStringLiteral("RecoveryList"));
  Rows->setRootIsDecorated(false);
  Rows->setHeaderLabels({QStringLiteral("Song"), QStringLiteral("File"),
                         QStringLiteral("Last snapshot"),
                         QStringLiteral("Compared with the file")});
  Rows->header()->setStretchLastSection(true);

  RecoverButton = new QPushButton(QStringLiteral("&Recover"), this);
  RecoverButton->setObjectName(QStringLiteral("RecoverButton"));
  RecoverButton->setDefault(true);
  SaveAsButton = new QPushButton(QStringLiteral("&Save as..."), this);
  SaveAsButton->setObjectName(QStringLiteral("SaveAsButton"));
  DiscardButton = new QPushButton(QStringLiteral("&Discard"), this);
  DiscardButton->setObjectName(QStringLiteral("DiscardButton"));
  LaterButton = new QPushButton(QStringLiteral("&Later"), this);
  LaterButton->setObjectName(QStringLiteral("LaterButton"));
  connect(RecoverButton, &QPushButton::clicked, this, &TRecoveryDialog::RecoverSelected);
  connect(SaveAsButton, &QPushButton::clicked, this, &TRecoveryDialog::SaveSelectedAs);
  connect(DiscardButton, &QPushButton::clicked, this, &TRecoveryDialog::DiscardSelected);
  connect(LaterButton, &QPushButton::clicked, this, &TRecoveryDialog::KeepSelectedForLater);
  connect(Rows, &QTreeWidget::itemSelectionChanged, this, &TRecoveryDialog::UpdateButtons);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(RecoverButton);
  buttons->addWidget(SaveAsButton);
  buttons->addWidget(DiscardButton);
  buttons->addWidget(LaterButton);
  auto* column = new QVBoxLayout(this);
  column->addWidget(intro);
  column->addWidget(Rows, 1);
  column->addLayout(buttons);

  Fill();
}

void TRecoveryDialog::Fill() {
  Rows->clear();
  for (int i = 0; i < Session.Count(); ++i) {
    const TRecoveryCandidate& candidate = Session.At(i);
    QString when;
    if (candidate.Content) {
      when = QDateTime::fromMSecsSinceEpoch(candidate.Content->Header.TakenMs)
                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    auto* row = new QTreeWidgetItem({QString::fromStdString(candidate.SongName()),
                                     QString::fromStdString(candidate.FileText()), when,
                                     QString::fromStdString(candidate.DifferenceText())});
    Rows->addTopLevelItem(row);
  }
  for (int column = 0; column < 3; ++column) Rows->resizeColumnToContents(column);
  if (Session.Count() > 0) Rows->setCurrentItem(Rows->topLevelItem(0));
  UpdateButtons();
}

int TRecoveryDialog::SelectedRow() const {
  QTreeWidgetItem* item = Rows->currentItem();
  return item ? Rows->indexOfTopLevelItem(item) : -1;
}

void TRecoveryDialog::UpdateButtons() {
  const int row = SelectedRow();
  const bool readable = row >= 0 && Session.Readable(row);
  RecoverButton->setEnabled(readable);
  SaveAsButton->setEnabled(readable);
  DiscardButton->setEnabled(row >= 0);
  LaterButton->setEnabled(row >= 0);
}

void TRecoveryDialog::CloseWhenEmpty() {
  if (Session.Count() == 0) accept();
}

void TRecoveryDialog::RecoverSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  Recovered = Session.Recover(row);
  if (Recovered) accept();
}

void TRecoveryDialog::SaveSelectedAs() {
  const int row = SelectedRow();
  if (row < 0 || !Session.Readable(row)) return;
  const TRecoveryCandidate& candidate = Session.At(row);
  TFileChooser::TRequest request;
  request.Kind = TFileChooser::TKind::SaveSongAs;
  request.Filter = "Ruxbeat songs (*.rx)";
  request.DefaultSuffix = "rx";
  const std::string& own = candidate.Content->Header.SongFile;
  request.FileName = own.empty() ? FileNameFromSongName(candidate.SongName()) : own;
  const std::optional<std::string> chosen = Files.Choose(request);
  if (!chosen) return;
  const std::string fileName = ChangeFileExtension(*chosen, ".rx");
  if (QFileInfo::exists(QString::fromStdString(fileName)) &&
      TPrompt::Current().Ask("Do you really want to overwrite this song?", TPromptIcon::Warning,
                             TPromptButtons::YesNo) != TPromptAnswer::Yes) {
    return;
  }
  std::string error;
  if (!Session.SaveAs(row, fileName, NumBackups, error)) {
    TPrompt::Current().Ask(error, TPromptIcon::Error, TPromptButtons::Ok);
    return;
  }
  delete Rows->takeTopLevelItem(row);
  CloseWhenEmpty();
}

void TRecoveryDialog::DiscardSelected() {
  const int row = SelectedRow();
  if (row < 0) return;
  const std::string question = "Discard the unsaved changes to \"" + Session.At(row).SongName() +
                               "\"? They cannot be recovered afterwards.";
  if (TPrompt::Current().Ask(question, TPromptIcon::Confirmation, TPromptButtons::YesNo) !=
      TPromptAnswer::Yes) {
    return;
  }
  Session.Discard(row);
  delete Rows->takeTopLevelItem(row);
  CloseWhenEmpty();
}

void TRecoveryDialog::KeepSelectedForLater() {
  const int row = SelectedRow();
  if (row < 0) return;
  Session.Later(row);
  delete Rows->takeTopLevelItem(row);
  CloseWhenEmpty();
}
