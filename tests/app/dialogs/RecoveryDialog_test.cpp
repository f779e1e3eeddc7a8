// The recovery dialog's four answers, each through its button: Later keeps the snapshot for
// the next start, Discard asks once (No unless Yes is chosen) and removes it, Save as writes the
// song and removes it, Recover takes the song to open and keeps the others listed. The list
// stays in step with the snapshots whatever is answered in whatever order, and says in words
// a user understands how each stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "DialogsFixture.h"
#include "app/dialogs/MessageBoxPrompt.h"
#include "app/dialogs/RecoveryDialog.h"
#include "app/logic/FileChooser.h"
#include "app/recovery/RecoveryFolder.h"
#include "app/recovery/SnapshotFile.h"
#include "model/Song.h"
#include "model/SongFile.h"

using namespace dialogs_test;
namespace fs = std::filesystem;

namespace {

class TOneFile : public TFileChooser {
 public:
  std::optional<std::string> Choose(const TRequest& request) override {
    Asked.push_back(request.FileName);
    if (Answers.empty()) return std::nullopt;
    auto answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::deque<std::string> Answers;
  std::vector<std::string> Asked;
};

std::vector<std::uint8_t> SongNamed(const std::string& name) {
  TSong song;
  song.Name = name;
  song.AddPattern();
  song.Patterns[0]->AddTrack(0);
  song.Patterns[0]->SetTrackSingleHit(0, 0, 90);
  return TSongFile::ToBytes(song);
}

// Questions are real message boxes, as the user meets them, while it lives.
class TBoxPrompt {
 public:
  TBoxPrompt() : Previous(TPrompt::SetCurrent(&Boxes)) {}
  ~TBoxPrompt() { TPrompt::SetCurrent(Previous); }
  TBoxPrompt(const TBoxPrompt&) = delete;
  TBoxPrompt& operator=(const TBoxPrompt&) = delete;

 private:
  TMessageBoxPrompt Boxes;
  TPrompt* Previous;
};

// What the next message box showed.
struct TBoxSeen {
  bool Shown = false;
  QString Text;
  QMessageBox::StandardButton Default = QMessageBox::NoButton;
};

// Once the next message box is up, presses `button` on it, or Return when it is NoButton (what
// a user does who takes the default).
void AnswerNextBox(QMessageBox::StandardButton button, TBoxSeen& seen) {
  QTimer::singleShot(0, [button, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen.Shown = true;
    seen.Text = box->text();
    seen.Default = box->standardButton(box->defaultButton());
    if (button == QMessageBox::NoButton) {
      QTest::keyClick(box, Qt::Key_Return);
    } else {
      box->button(button)->click();
    }
  });
}

std::vector<std::string> RowNames(const TRecoveryDialog& dialog) {
  std::vector<std::string> names;
  for (int i = 0; i < dialog.List().topLevelItemCount(); ++i)
    names.push_back(dialog.List().topLevelItem(i)->text(0).toStdString());
  return names;
}

void Click(TRecoveryDialog& dialog, const char* button) {
  auto* found = dialog.findChild<QPushButton*>(button);
  ASSERT_TRUE(found) << button;
  ASSERT_TRUE(found->isEnabled()) << button;
  QTest::mouseClick(found, Qt::LeftButton);
  // A box that never came up must not answer a later one.
  QCoreApplication::processEvents();
}

class RecoveryDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = Dir.filePath("recovery").toStdString();
    fs::create_directories(Folder);
    Song = Dir.filePath("a.rx").toStdString();
    const std::pair<const char*, std::string> snapshots[] = {
        {"Alpha", Song}, {"Beta", ""}, {"Gamma", ""}, {"Delta", "/gone/d.rx"}};
    std::int64_t time = 1000;
    for (const auto& [name, file] : snapshots) {
      TSnapshotFile::WriteAtomically(
          Folder + "/" + name + ".rxsnap",
          TSnapshotFile::Encode({file, time++, "v", name, -1, -1}, SongNamed(name)));
    }
  }
  std::string Snapshot(const char* name) const { return Folder + "/" + name + ".rxsnap"; }
  void Select(TRecoveryDialog& dialog, const char* song) {
    const auto items = dialog.List().findItems(song, Qt::MatchExactly, 0);
    ASSERT_EQ(items.size(), 1) << song;
    dialog.List().setCurrentItem(items[0]);
  }

  QTemporaryDir Dir;
  std::string Folder;
  std::string Song;
  TOneFile Files;
};

TEST_F(RecoveryDialogTest, ListsEachSnapshotWithItsFileAndHowItStands) {
  TRecoverySession session(TRecoveryFolder::Scan(Folder));
  TRecoveryDialog dialog(session, Files, 0);
  ASSERT_EQ(dialog.List().topLevelItemCount(), 4);
  const QTreeWidgetItem* alpha = dialog.List().topLevelItem(0);
  EXPECT_EQ(alpha->text(0), "Alpha");
  EXPECT_EQ(alpha->text(1).toStdString(), Song);
  EXPECT_EQ(alpha->text(3), "the file is gone");  // a.rx was never written
  EXPECT_EQ(dialog.List().topLevelItem(1)->text(1), "never saved");
  EXPECT_FALSE(alpha->text(2).isEmpty());
}

TEST_F(RecoveryDialogTest, TheFourAnswers) {
  std::vector<std::string> asked;
  TCallbackPrompt prompt([&](const std::string& text, TPromptIcon, TPromptButtons) {
    asked.push_back(text);
    return TPromptAnswer::No;
  });
  TRecoverySession session(TRecoveryFolder::Scan(Folder));
  TRecoveryDialog dialog(session, Files, 0);
  dialog.show();

  // Later: kept on the disk, gone from the list.
  Select(dialog, "Delta");
  Click(dialog, "LaterButton");
  EXPECT_TRUE(fs::exists(Snapshot("Delta")));
  EXPECT_EQ(dialog.List().topLevelItemCount(), 3);

  // Discard asks once: "No" keeps it, "Yes" removes it.
  Select(dialog, "Gamma");
  TBoxSeen no;
  AnswerNextBox(QMessageBox::No, no);
  Click(dialog, "DiscardButton");
  EXPECT_TRUE(fs::exists(Snapshot("Gamma")));
  TBoxSeen yes;
  AnswerNextBox(QMessageBox::Yes, yes);
  Click(dialog, "DiscardButton");
  EXPECT_FALSE(fs::exists(Snapshot("Gamma")));
  ASSERT_TRUE(no.Shown && yes.Shown);
  EXPECT_TRUE(no.Text.contains("\"Gamma\"")) << no.Text.toStdString();

  // Save as: the dialog proposes the song's name, the song is written, the snapshot goes.
  Select(dialog, "Beta");
  const std::string saved = Dir.filePath("beta-saved").toStdString();
  Files.Answers.push_back(saved);
  Click(dialog, "SaveAsButton");
  ASSERT_EQ(Files.Asked.size(), 1u);
  EXPECT_EQ(Files.Asked[0], "Beta");
  EXPECT_EQ(TSongFile::ReadFile(saved + ".rx"), SongNamed("Beta"));
  EXPECT_FALSE(fs::exists(Snapshot("Beta")));
  EXPECT_TRUE(dialog.isVisible());

  // Recover: the dialog closes with the song; its snapshot stays until the window saves it.
  Select(dialog, "Alpha");
  Click(dialog, "RecoverButton");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  std::optional<TRecoverySession::TRecovered> recovered = dialog.TakeRecovered();
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->Content.Header.SongFile, Song);
  EXPECT_EQ(recovered->Content.Song, SongNamed("Alpha"));
  EXPECT_TRUE(fs::exists(Snapshot("Alpha")));
  EXPECT_TRUE(asked.empty());  // nothing more was asked
}

// Several snapshots: recovering one keeps the others listed, to be answered now or kept for
// the next start; the window opens the recovered one once the dialog closes.
TEST_F(RecoveryDialogTest, RecoveringOneKeepsTheOthersListed) {
  std::optional<TRecoverySession::TRecovered> recovered;
  {
    TRecoverySession session(TRecoveryFolder::Scan(Folder));
    TRecoveryDialog dialog(session, Files, 0);
    dialog.show();
    Select(dialog, "Beta");
    Click(dialog, "RecoverButton");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(RowNames(dialog), (std::vector<std::string>{"Alpha", "Gamma", "Delta"}));
    // The window holds one song: the others can be saved, discarded or kept, not recovered.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("RecoverButton")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("SaveAsButton")->isEnabled());
    const auto* note = dialog.findChild<QLabel*>("RecoveryNote");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains("Beta")) << note->text().toStdString();
    Click(dialog, "CloseButton");
    EXPECT_FALSE(dialog.isVisible());
    recovered = dialog.TakeRecovered();
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->Content.Song, SongNamed("Beta"));
  }
  std::vector<std::string> names;
  for (const TRecoveryCandidate& c : TRecoveryFolder::Scan(Folder)) names.push_back(c.SongName());
  // Beta is the window's now; the others wait for the next start.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Gamma", "Delta"}));
}

// Every answer on every row of lists of 2, 3 and 5 snapshots, then Later on whatever is
// selected until the list is empty: the rows always name the snapshots still to answer, and
// each answer acts on the snapshot of its row.
TEST(RecoveryDialogRows, EveryAnswerOnEveryRowKeepsTheListInStep) {
  struct TAnswer {
    const char* Name;
    const char* Button;
    QMessageBox::StandardButton Reply;  // to the Discard question
  };
  const TAnswer answers[] = {{"Recover", "RecoverButton", QMessageBox::NoButton},
                             {"Later", "LaterButton", QMessageBox::NoButton},
                             {"Discard+Yes", "DiscardButton", QMessageBox::Yes},
                             {"Discard+No", "DiscardButton", QMessageBox::No}};
  TBoxPrompt boxes;
  TOneFile files;
  for (const int count : {2, 3, 5}) {
    for (const TAnswer& answer : answers) {
      for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(std::to_string(count) + " rows, " + answer.Name + " on row " +
                     std::to_string(row));
        // A failed assertion ends only its own case.
        [&] {
          QTemporaryDir dir;
          const std::string folder = dir.path().toStdString();
          std::vector<std::string> names;
          for (int i = 0; i < count; ++i) {
            names.push_back("Song " + std::to_string(i));
            TSnapshotFile::WriteAtomically(
                folder + "/" + std::to_string(i) + ".rxsnap",
                TSnapshotFile::Encode({"", 1000 + i, "v", names.back(), -1, -1},
                                      SongNamed(names.back())));
          }
          TRecoverySession session(TRecoveryFolder::Scan(folder));
          TRecoveryDialog dialog(session, files, 0);
          dialog.show();
          ASSERT_EQ(RowNames(dialog), names);
          dialog.List().setCurrentItem(dialog.List().topLevelItem(row));
          const bool discards = answer.Reply != QMessageBox::NoButton;
          TBoxSeen seen;
          if (discards) AnswerNextBox(answer.Reply, seen);
          Click(dialog, answer.Button);
          EXPECT_EQ(seen.Shown, discards);

          const std::string answered = folder + "/" + std::to_string(row) + ".rxsnap";
          std::vector<std::string> left = names;
          if (answer.Reply != QMessageBox::No) left.erase(left.begin() + row);
          EXPECT_EQ(RowNames(dialog), left);
          EXPECT_TRUE(dialog.isVisible());
          EXPECT_EQ(fs::exists(answered), answer.Reply != QMessageBox::Yes);
          if (std::string(answer.Name) == "Recover") {
            std::optional<TRecoverySession::TRecovered> recovered = dialog.TakeRecovered();
            ASSERT_TRUE(recovered);
            EXPECT_EQ(recovered->Content.Song, SongNamed(names[static_cast<std::size_t>(row)]));
          }

          for (std::size_t n = left.size(); n > 0; --n) {
            ASSERT_TRUE(dialog.isVisible()) << n << " left";
            ASSERT_TRUE(dialog.List().currentItem()) << n << " left";
            const std::string selected = dialog.List().currentItem()->text(0).toStdString();
            Click(dialog, "LaterButton");
            left.erase(std::find(left.begin(), left.end(), selected));
            EXPECT_EQ(RowNames(dialog), left);
          }
          EXPECT_FALSE(dialog.isVisible());
          for (int i = 0; i < count; ++i) {
            if (i == row && answer.Reply == QMessageBox::Yes) continue;
            EXPECT_TRUE(fs::exists(folder + "/" + std::to_string(i) + ".rxsnap")) << i;
          }
        }();
      }
    }
  }
}

// Losing work takes a deliberate Yes: Return on the Discard question keeps the snapshot.
TEST_F(RecoveryDialogTest, TheDiscardQuestionDefaultsToNo) {
  TBoxPrompt boxes;
  TRecoverySession session(TRecoveryFolder::Scan(Folder));
  TRecoveryDialog dialog(session, Files, 0);
  dialog.show();
  Select(dialog, "Beta");
  TBoxSeen seen;
  AnswerNextBox(QMessageBox::NoButton, seen);
  Click(dialog, "DiscardButton");
  ASSERT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Default, QMessageBox::No);
  EXPECT_TRUE(fs::exists(Snapshot("Beta")));
  EXPECT_EQ(dialog.List().topLevelItemCount(), 4);
}

// What each row says, as the user reads it: against what a snapshot is newer, and for a
// damaged one a name and the whole reason instead of the snapshot's file name. No text of the
// song, time and comparison columns is cut off; the file column may shorten a long name, which
// is then shown whole below the list. RUXBEAT_SCREENSHOTS=<folder> keeps a picture.
TEST(RecoveryDialogText, RowsSayWhatTheyMeanInFull) {
  QTemporaryDir dir;
  const std::string folder = dir.filePath("recovery").toStdString();
  fs::create_directories(folder);
  const std::string file =
      dir.filePath("a folder with a rather long name/beats of the summer/groove.rx").toStdString();
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream(file) << "RX as saved";
  std::int64_t modified = 0;
  std::int64_t size = 0;
  TRecoveryFolder::Stamp(file, modified, size);
  TSnapshotFile::WriteAtomically(
      folder + "/window-1-1.rxsnap",
      TSnapshotFile::Encode({file, 1000, "v", "Groove", modified, size}, SongNamed("Groove")));
  TSnapshotFile::WriteAtomically(
      folder + "/window-2-2.rxsnap",
      TSnapshotFile::Encode({"", 2000, "v", "Sketch", -1, -1}, SongNamed("Sketch")));
  // Cut short by a power cut.
  std::vector<std::uint8_t> cut =
      TSnapshotFile::Encode({"", 3000, "v", "Lost", -1, -1}, SongNamed("Lost"));
  cut.resize(cut.size() / 2);
  TSnapshotFile::WriteAtomically(folder + "/window-3791-1765800000123-0badc0de.rxsnap", cut);

  TOneFile files;
  TRecoverySession session(TRecoveryFolder::Scan(folder));
  TRecoveryDialog dialog(session, files, 0);
  dialog.show();
  QTreeWidget& list = dialog.List();
  ASSERT_EQ(list.topLevelItemCount(), 3);
  const auto* details = dialog.findChild<QLabel*>("RecoveryDetails");
  ASSERT_TRUE(details);

  const QTreeWidgetItem* groove = list.topLevelItem(1);
  ASSERT_EQ(groove->text(0), "Groove");
  EXPECT_EQ(groove->text(3), "newer than the saved file");
  list.setCurrentItem(const_cast<QTreeWidgetItem*>(groove));
  EXPECT_TRUE(details->text().contains(QString::fromStdString(file)))
      << details->text().toStdString();

  const QTreeWidgetItem* damaged = list.topLevelItem(0);  // no time of its own: first
  EXPECT_FALSE(damaged->text(0).contains("rxsnap")) << damaged->text(0).toStdString();
  EXPECT_FALSE(damaged->text(0).contains("window-")) << damaged->text(0).toStdString();
  list.setCurrentItem(const_cast<QTreeWidgetItem*>(damaged));
  const QString reason = QStringLiteral("the snapshot ends early");
  for (const QString& shown : {details->text(), damaged->toolTip(3)}) {
    EXPECT_TRUE(shown.contains(reason)) << shown.toStdString();
    EXPECT_FALSE(shown.contains("rxsnap")) << shown.toStdString();
  }
  EXPECT_TRUE(details->wordWrap());

  // The room a cell's text takes: the text and the margins the style keeps either side of it.
  const int margins =
      2 * (list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
  for (int column : {0, 2, 3}) {
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
      const QString text = list.topLevelItem(row)->text(column);
      EXPECT_GE(list.header()->sectionSize(column),
                list.fontMetrics().horizontalAdvance(text) + margins)
          << "cut off: " << text.toStdString();
    }
  }
  if (const char* shots = std::getenv("RUXBEAT_SCREENSHOTS")) {
    const QString shot = QString::fromUtf8(shots) + "/recovery-dialog.png";
    EXPECT_TRUE(dialog.grab().toImage().save(shot)) << shot.toStdString();
  }
}

}  // namespace
