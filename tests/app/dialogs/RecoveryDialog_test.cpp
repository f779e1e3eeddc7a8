// The recovery dialog's four answers, each through its button: Later keeps the snapshot for
// the next start, Discard asks once and removes it, Save as writes the song and removes it,
// Recover closes the dialog with the song to open and keeps the unanswered ones for later.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "DialogsFixture.h"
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
  void Click(TRecoveryDialog& dialog, const char* button) {
    auto* found = dialog.findChild<QPushButton*>(button);
    ASSERT_TRUE(found) << button;
    ASSERT_TRUE(found->isEnabled()) << button;
    QTest::mouseClick(found, Qt::LeftButton);
  }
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
  std::deque<TPromptAnswer> answers{TPromptAnswer::No, TPromptAnswer::Yes};
  TCallbackPrompt prompt([&](const std::string& text, TPromptIcon, TPromptButtons) {
    asked.push_back(text);
    const TPromptAnswer answer = answers.empty() ? TPromptAnswer::No : answers.front();
    if (!answers.empty()) answers.pop_front();
    return answer;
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
  Click(dialog, "DiscardButton");
  EXPECT_TRUE(fs::exists(Snapshot("Gamma")));
  Click(dialog, "DiscardButton");
  EXPECT_FALSE(fs::exists(Snapshot("Gamma")));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[0].find("\"Gamma\""), std::string::npos) << asked[0];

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
  EXPECT_EQ(asked.size(), 2u);  // nothing more was asked
}

// Several snapshots: recovering one keeps every unanswered one for the next start.
TEST_F(RecoveryDialogTest, RecoveringOneKeepsTheRestForLater) {
  std::optional<TRecoverySession::TRecovered> recovered;
  {
    TRecoverySession session(TRecoveryFolder::Scan(Folder));
    TRecoveryDialog dialog(session, Files, 0);
    Select(dialog, "Beta");
    Click(dialog, "RecoverButton");
    recovered = dialog.TakeRecovered();
    ASSERT_TRUE(recovered);
  }
  std::vector<std::string> names;
  for (const TRecoveryCandidate& c : TRecoveryFolder::Scan(Folder)) names.push_back(c.SongName());
  // Beta is the window's now; the others wait for the next start.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Gamma", "Delta"}));
}

}  // namespace
