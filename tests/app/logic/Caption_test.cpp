// The caption through a song's life, names that hold Qt's markup, and the file names made
// from what the user typed.
#include <gtest/gtest.h>

#include <QDir>
#include <QKeySequence>
#include <QWidget>
#include <QWindow>
#include <filesystem>

#include "LogicFixture.h"
#include "app/logic/Caption.h"
#include "app/logic/DocumentFileNames.h"
#include "model/Song.h"

using namespace logic_test;
using A = TPromptAnswer;

namespace {

using CaptionTest = TLogicTest;

// One document goes through edits, a rename, saves and failed saves. After each step, three things
// must agree: the caption pushed to the view, the caption the logic reports, and the Save
// command's state. Save is enabled exactly when the caption carries the " *]" mark.
TEST_F(CaptionTest, ThroughALifeOfEditsSavesAndFailedSaves) {
  const std::string folder = Path("songs");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  struct TStep {
    std::function<void()> Action;
    const char* What;
    std::string Caption;
  };
  const TStep steps[] = {
      {[] {}, "start", "Ruxbeat - [New Song]"},
      {[&] { ToggleHit(0); }, "edit", "Ruxbeat - [New Song *]"},
      {[&] {
         // A rename bypasses the undo stack, so SongChangedOutsideUndo is what makes the caption
         // pick up the new name and the mark.
         Song().Name = "Rock & [*] Roll";
         Logic->SongChangedOutsideUndo();
       },
       "rename", "Ruxbeat - [Rock & [*] Roll *]"},
      {[&] {
         // The song has no file yet, so SaveSong asks the chooser. The answer has no extension,
         // and the caption shows it with ".rx" added.
         Files.Answers.push_back(folder + "/take [*] & one");
         Logic->SaveSong();
       },
       "save as", "Ruxbeat - [take [*] & one.rx]"},
      {[&] { ToggleHit(1); }, "edit", "Ruxbeat - [take [*] & one.rx *]"},
      {[&] { Logic->SaveSong(); }, "save", "Ruxbeat - [take [*] & one.rx]"},
      {[&] { ToggleHit(2); }, "edit", "Ruxbeat - [take [*] & one.rx *]"},
      {[&] {
         // With the folder gone, the plain save to the known file fails. The caption keeps its
         // mark because the song is still unsaved.
         std::filesystem::remove_all(folder);
         Logic->SaveSong();
       },
       "failed save", "Ruxbeat - [take [*] & one.rx *]"},
      {[&] {
         Files.Answers.push_back(Path("missing/elsewhere.rx"));
         Logic->SaveSongAs();
       },
       "failed save as", "Ruxbeat - [take [*] & one.rx *]"},
      {[&] { Logic->UndoEdit(); }, "undo to the saved state", "Ruxbeat - [take [*] & one.rx]"},
      {[&] { Logic->RedoEdit(); }, "redo", "Ruxbeat - [take [*] & one.rx *]"},
      {[&] {
         // "No" to the save question lets NewSong discard the edits.
         Prompt.Push(A::No);
         Logic->NewSong();
       },
       "new song", "Ruxbeat - [New Song]"},
  };
  for (const TStep& step : steps) {
    step.Action();
    EXPECT_EQ(View.Caption, step.Caption) << step.What;
    EXPECT_EQ(Logic->Caption(), step.Caption) << step.What;
    EXPECT_EQ(View.IsEnabled(TCommandId::SaveSong), step.Caption.find(" *]") != std::string::npos)
        << step.What;
  }
  // The two failed saves said why, and nothing else was asked.
  const auto questions = Asked();
  // Three prompts were shown: the two failure messages, then the question answered "No" before the
  // new song.
  ASSERT_EQ(questions.size(), 3u);
  EXPECT_EQ(questions[0].Text.rfind("Cannot ", 0), 0u) << questions[0].Text;
  EXPECT_EQ(questions[1].Text.rfind("Cannot ", 0), 0u) << questions[1].Text;
}

// Once FileName is set, only the part after the last slash is shown, extension included. The dot
// in the folder name plays no part.
TEST(Caption, ShownNameIsTheFilePartOrTheSongName) {
  TSong song;
  song.Name = "Groove";
  EXPECT_EQ(ShownSongName(song), "Groove");
  song.FileName = "/home/me/my.songs/groove [*].rx";
  EXPECT_EQ(ShownSongName(song), "groove [*].rx");
  EXPECT_EQ(MainFormCaption("a & b", false), "Ruxbeat - [a & b]");
  EXPECT_EQ(MainFormCaption("a & b", true), "Ruxbeat - [a & b *]");
}

// Each caption is tried with the window's modified flag off and on. WindowTitleText must keep Qt
// from treating "[*]" as its modified placeholder. winId creates the native window, so
// windowHandle()->title() reads the text Qt really set.
TEST(Caption, WindowTitlesShowTheTextAsWritten) {
  const std::string captions[] = {
      "Ruxbeat - [New Song]", "Ruxbeat - [a [*] b *]", "Ruxbeat - [[*][*]]",
      "Ruxbeat - [[*]]",      "Ruxbeat - [x & y]",     "Ruxbeat - [[*[*]*]]",
  };
  for (bool modified : {false, true}) {
    for (const std::string& caption : captions) {
      QWidget window;
      window.setWindowTitle(WindowTitleText(caption));
      window.setWindowModified(modified);
      window.winId();  // the platform window carries the title Qt shows
      ASSERT_NE(window.windowHandle(), nullptr);
      EXPECT_EQ(window.windowHandle()->title().toStdString(), caption) << modified;
    }
  }
}

// MenuText doubles every ampersand, so "a&&b" becomes four ampersands and no letter turns into an
// access key.
TEST(Caption, MenuTextsHaveNoAccessKeys) {
  const std::pair<std::string, QString> cases[] = {
      {"Rock & Roll", "Rock && Roll"},
      {"&Intro", "&&Intro"},
      {"a&&b", "a&&&&b"},
      {"plain", "plain"},
  };
  for (const auto& [text, menu] : cases) {
    EXPECT_EQ(MenuText(text), menu);
    EXPECT_TRUE(QKeySequence::mnemonic(MenuText(text)).isEmpty()) << text;
  }
  EXPECT_FALSE(QKeySequence::mnemonic("&Intro").isEmpty());  // what the escape prevents
}

// Characters not allowed in file names, tabs included, become underscores. Surrounding spaces and
// trailing dots are dropped, so "..." and blank names end up empty. The star in "[*]" is one such
// character, while non-ASCII letters stay.
TEST(DocumentFileNames, SongNamesBecomeFileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"New Song", "New Song"},
      {"AC/DC", "AC_DC"},
      {"a\\b:c*d?e\"f<g>h|i", "a_b_c_d_e_f_g_h_i"},
      {"tab\there", "tab_here"},
      {"  padded  ", "padded"},
      {"trailing...", "trailing"},
      {"...", ""},
      {"", ""},
      {"   ", ""},
      {"my.song", "my.song"},
      {"Caf\xc3\xa9 [*] & co", "Caf\xc3\xa9 [_] & co"},
  };
  for (const auto& [name, file] : cases) EXPECT_EQ(FileNameFromSongName(name), file) << name;
}

// Only a dot inside the file part starts an extension, and only the last one. So "my.dir/beat"
// gains ".rx" and "beat.tar.gz" loses just ".gz". A leading dot, as in ".hidden", belongs to the
// name.
TEST(DocumentFileNames, TheExtensionChangesOnTheFilePartOnly) {
  const std::pair<std::string, std::string> cases[] = {
      {"beat", "beat.rx"},
      {"beat.txt", "beat.rx"},
      {"beat.rx", "beat.rx"},
      {"beat.", "beat.rx"},
      {"beat.tar.gz", "beat.tar.rx"},
      {"my.dir/beat", "my.dir/beat.rx"},
      {"/home/me/my.dir/beat.wav", "/home/me/my.dir/beat.rx"},
      {"/home/me/.hidden", "/home/me/.hidden.rx"},
      {".hidden.txt", ".hidden.rx"},
      {"", ".rx"},
  };
  for (const auto& [path, changed] : cases) {
    EXPECT_EQ(ChangeFileExtension(path, ".rx"), changed) << path;
  }
  EXPECT_EQ(ChangeFileExtension("mix.rx", ".wav"), "mix.wav");
  EXPECT_EQ(FileNamePart("/a.b/c.d"), "c.d");
  EXPECT_EQ(FileNamePart("plain"), "plain");
  // A path ending in a slash has an empty file part.
  EXPECT_EQ(FileNamePart("/folder/"), "");
}

}  // namespace
