// The document commands of the main window without a window: every question of New, Open,
// Save, Save as, Export and Close with each answer, and what the song, the caption and the
// files are afterwards.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>

#include "LogicFixture.h"
#include "app/logic/DocumentFileNames.h"
#include "model/Song.h"
#include "model/Trash.h"
#include "settings/Settings.h"

using namespace logic_test;
using A = TPromptAnswer;

namespace {

const std::string NewQuestion = "Do you want to save the changes before clearing this song?";
const std::string OpenQuestion = "Do you want to save the changes before opening this song?";
const std::string CloseQuestion = "Song has been changed. Do you want to save the changes?";
const std::string KeepQuestion = "Do you want to keep the instruments?";
const std::string OverwriteQuestion = "Do you really want to overwrite this song?";

std::vector<std::string> StandardRefresh(const std::string& caption) {
  return {"Caption " + caption, "PatternList", "PatternGrid", "SongSequenceList", "InstrumentList"};
}

std::string Absolute(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

using LifecycleTest = TLogicTest;

TEST_F(LifecycleTest, StartWithoutSongIsANewSongAndAsksNothing) {
  const TSong& song = Song();
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(song.Name, "New Song");
  ASSERT_EQ(song.PatternCount(), 1);
  EXPECT_EQ(song.Patterns[0]->Name, "New Drum Pattern");
  EXPECT_EQ(song.Patterns[0]->TrackCount, 1);
  EXPECT_EQ(song.Patterns[0]->Tracks[0]->Instrument, nullptr);
  EXPECT_EQ(song.SequenceLength, 1);
  EXPECT_EQ(song.Sequence[0], (SequenceEntry{0, 1}));
  EXPECT_EQ(song.InstrumentCount(), 0);
  EXPECT_EQ(View.Caption, "Ruxbeat - [New Song]");
  EXPECT_FALSE(Logic->Modified());
  EXPECT_EQ(View.StepPattern, 0);
  EXPECT_TRUE(View.Editing);
  EXPECT_FALSE(View.IsEnabled(TCommandId::SaveSong));
  EXPECT_TRUE(View.IsEnabled(TCommandId::SaveSongAs));
  EXPECT_FALSE(View.IsEnabled(TCommandId::Undo));

  // The window is told every state first, then the views in the standard order.
  TRecordingView view;
  view.Enabled.fill(false);
  view.Enabled[static_cast<int>(TCommandId::SaveSong)] = true;
  TMainFormLogic logic(view, Files, Runner);
  logic.StartUp(std::nullopt);
  EXPECT_EQ(view.Calls.front(), "EditingOn");
  EXPECT_EQ(std::vector<std::string>(view.Calls.begin() + 1, view.Calls.end()),
            StandardRefresh("Ruxbeat - [New Song]"));
  for (int i = 0; i < CommandCount; ++i) {
    EXPECT_EQ(view.Enabled[i], logic.Enabled(static_cast<TCommandId>(i))) << i;
  }
  EXPECT_FALSE(view.IsEnabled(TCommandId::SaveSong));
}

TEST_F(LifecycleTest, StartWithASongFile) {
  const std::string good = Path("good.rx");
  WriteSongFile(good, "Good", "Verse", 2);
  const std::string text = Path("notes.rx");
  WriteBytes(text, {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
  const std::string damaged = Path("damaged.rx");
  std::vector<std::uint8_t> bytes = ReadBytes(good);
  bytes.resize(bytes.size() / 2);
  WriteBytes(damaged, bytes);
  // A sound renamed as a song, as a file manager would hand it over.
  const std::string sound = Path("sound.rx");
  WriteClick(sound);

  struct TCase {
    std::string File;
    int Patterns;
    std::string Caption;
    bool Message;  // the reason is shown
  };
  const TCase cases[] = {
      {good, 2, "Ruxbeat - [good.rx]", false},
      // Not a song file: said as File > Open says it, and the fresh empty song stays.
      {text, 0, "Ruxbeat - [New Song]", true},
      {sound, 0, "Ruxbeat - [New Song]", true},
      {damaged, 0, "Ruxbeat - [New Song]", true},
      {Path("missing.rx"), 0, "Ruxbeat - [New Song]", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TScriptedPrompt prompt;
    TRecordingView view;
    TMainFormLogic logic(view, Files, Runner);
    logic.StartUp(c.File);
    EXPECT_EQ(logic.Song().PatternCount(), c.Patterns);
    EXPECT_EQ(view.Caption, c.Caption);
    EXPECT_EQ(view.StepPattern, c.Patterns > 0 ? 0 : -1);
    EXPECT_FALSE(logic.Modified());
    ASSERT_GE(view.Calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(view.Calls.end() - 5, view.Calls.end()),
              StandardRefresh(c.Caption));
    const auto questions = prompt.Questions();
    ASSERT_EQ(questions.size(), c.Message ? 1u : 0u);
    if (c.Message) {
      EXPECT_EQ(questions[0].Icon, TPromptIcon::Error);
      EXPECT_EQ(questions[0].Buttons, TPromptButtons::Ok);
      EXPECT_NE(questions[0].Text.find(c.File), std::string::npos) << questions[0].Text;
    }
  }
}

TEST_F(LifecycleTest, NewSongQuestionsAndAnswers) {
  struct TCase {
    const char* Name;
    bool Modified;
    bool Instruments;  // the song has two
    std::vector<A> Answers;
    std::vector<std::string> Questions;
    bool Cleared;
    int InstrumentsAfter;
  };
  const TCase cases[] = {
      {"unchanged, no instruments", false, false, {}, {}, true, 0},
      {"unchanged, keep instruments", false, true, {A::Yes}, {KeepQuestion}, true, 2},
      {"unchanged, drop instruments", false, true, {A::No}, {KeepQuestion}, true, 0},
      {"changed, cancel", true, true, {A::Cancel}, {NewQuestion}, false, 2},
      {"changed, don't save", true, false, {A::No}, {NewQuestion}, true, 0},
      {"changed, don't save, keep",
       true,
       true,
       {A::No, A::Yes},
       {NewQuestion, KeepQuestion},
       true,
       2},
      {"changed, save, drop", true, true, {A::Yes, A::No}, {NewQuestion, KeepQuestion}, true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    if (c.Instruments) {
      Song().AddInstrument();
      Song().AddInstrument();
      Logic->SongChangedOutsideUndo();
    }
    SaveAs("song.rx");
    const std::vector<std::uint8_t> saved = ReadBytes(Path("song.rx"));
    if (c.Modified) ToggleHit(3);
    const std::vector<std::uint8_t> before = SongBytes();
    for (A answer : c.Answers) Prompt.Push(answer);
    View.Calls.clear();

    EXPECT_EQ(Logic->NewSong(), c.Cleared);
    EXPECT_EQ(AskedTexts(), c.Questions);
    for (const auto& question : Asked()) {
      EXPECT_EQ(question.Icon,
                question.Text == KeepQuestion ? TPromptIcon::Confirmation : TPromptIcon::Warning);
      EXPECT_EQ(question.Buttons, question.Text == KeepQuestion ? TPromptButtons::YesNo
                                                                : TPromptButtons::YesNoCancel);
    }
    EXPECT_EQ(Prompt.Unanswered(), 0);
    EXPECT_EQ(Song().InstrumentCount(), c.InstrumentsAfter);
    if (c.Cleared) {
      EXPECT_EQ(Song().FileName, "");
      EXPECT_EQ(Song().Name, "New Song");
      ASSERT_EQ(Song().PatternCount(), 1);
      // One track per kept instrument, in order; one empty track without instruments.
      const TDrumPattern& pattern = *Song().Patterns[0];
      ASSERT_EQ(pattern.TrackCount, std::max(1, c.InstrumentsAfter));
      for (int t = 0; t < c.InstrumentsAfter; ++t) {
        EXPECT_EQ(pattern.Tracks[t]->Instrument, Song().Instruments[t]);
      }
      EXPECT_EQ(Song().SequenceLength, 1);
      EXPECT_FALSE(Logic->Modified());
      // A save first shows its own caption; then the standard order.
      std::vector<std::string> calls = StandardRefresh("Ruxbeat - [New Song]");
      if (c.Modified && c.Answers.front() == A::Yes) {
        calls.insert(calls.begin(), "Caption Ruxbeat - [song.rx]");
      }
      EXPECT_EQ(View.Calls, calls);
      EXPECT_EQ(Logic->UndoStack().count(), 0);
      EXPECT_EQ(Logic->CurrentPattern(), 0);
      EXPECT_EQ(View.StepPattern, 0);
    } else {
      EXPECT_EQ(SongBytes(), before);
      EXPECT_TRUE(Logic->Modified());
      EXPECT_EQ(View.Caption, "Ruxbeat - [song.rx *]");
    }
    // "Yes" wrote the change to the song's file before clearing; otherwise the file stays.
    const bool savedFirst = c.Modified && c.Answers.front() == A::Yes;
    EXPECT_EQ(ReadBytes(Path("song.rx")), savedFirst ? before : saved);
  }
}

TEST_F(LifecycleTest, NewSongWhoseSaveAsIsCancelledIsNotCleared) {
  // Never saved: "Yes" runs Save as, whose dialog is cancelled.
  ToggleHit(1);
  const std::vector<std::uint8_t> before = SongBytes();
  Prompt.Push(A::Yes);
  EXPECT_FALSE(Logic->NewSong());
  EXPECT_EQ(Files.Requests.size(), 1u);
  EXPECT_EQ(SongBytes(), before);
  EXPECT_TRUE(Logic->Modified());
}

TEST_F(LifecycleTest, OpenSongQuestionsAndAnswers) {
  struct TCase {
    const char* Name;
    bool Chosen;  // the open dialog was not cancelled
    bool Modified;
    std::vector<A> Answers;
    std::vector<std::string> Questions;
    bool Opened;
  };
  const TCase cases[] = {
      {"dialog cancelled", false, true, {}, {}, false},
      {"unchanged", true, false, {}, {}, true},
      {"changed, cancel", true, true, {A::Cancel}, {OpenQuestion}, false},
      {"changed, don't save", true, true, {A::No}, {OpenQuestion}, true},
      {"changed, save", true, true, {A::Yes}, {OpenQuestion}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    const std::string other = Path("other.rx");
    WriteSongFile(other, "Other", "Chorus", 3);
    SaveAs("saved.rx");
    if (c.Modified) ToggleHit(5);
    const std::vector<std::uint8_t> before = SongBytes();
    const std::vector<std::uint8_t> file = ReadBytes(Path("saved.rx"));
    if (c.Chosen) Files.Answers.push_back(other);
    for (A answer : c.Answers) Prompt.Push(answer);
    View.Calls.clear();
    const int cuts = View.CancelledCuts;
    const bool savedFirst = c.Modified && !c.Answers.empty() && c.Answers.front() == A::Yes;

    EXPECT_EQ(Logic->OpenSong(), c.Opened);
    EXPECT_EQ(AskedTexts(), c.Questions);
    EXPECT_EQ(Prompt.Unanswered(), 0);
    const TFileChooser::TRequest& request = Files.Requests.back();
    EXPECT_EQ(request.Kind, TFileChooser::TKind::OpenSong);
    EXPECT_EQ(request.Filter, "Ruxbeat songs (*.rx)");
    EXPECT_EQ(request.DefaultSuffix, "rx");
    if (c.Opened) {
      EXPECT_EQ(Song().Name, "Other");
      EXPECT_EQ(Song().PatternCount(), 3);
      EXPECT_EQ(Song().FileName, Absolute(other));
      EXPECT_EQ(Logic->CurrentPattern(), 0);
      EXPECT_EQ(View.StepPattern, 0);
      EXPECT_FALSE(Logic->Modified());
      EXPECT_EQ(Logic->UndoStack().count(), 0);
      EXPECT_EQ(View.CancelledCuts, cuts + 1);
      std::vector<std::string> calls = StandardRefresh("Ruxbeat - [other.rx]");
      if (savedFirst) calls.insert(calls.begin(), "Caption Ruxbeat - [saved.rx]");
      EXPECT_EQ(View.Calls, calls);
    } else {
      EXPECT_EQ(SongBytes(), before);
      EXPECT_EQ(Logic->Modified(), c.Modified);
      EXPECT_TRUE(View.Calls.empty());
    }
    EXPECT_EQ(ReadBytes(Path("saved.rx")), savedFirst ? before : file);
  }
}

TEST_F(LifecycleTest, TheDemoSongOpensAsASongNotSavedAnywhere) {
  ToggleHit(3);
  Prompt.Push(A::No);
  ASSERT_TRUE(Logic->OpenDemoSong(std::string(RUXBEAT_DEMO_SONG)));
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{OpenQuestion});
  EXPECT_EQ(Song().Name, "Ruxbeat Demo");
  EXPECT_EQ(Song().FileName, "");
  EXPECT_EQ(View.Caption, "Ruxbeat - [Ruxbeat Demo]");
  EXPECT_FALSE(Logic->Modified());
  EXPECT_FALSE(View.IsEnabled(TCommandId::SaveSong));
  EXPECT_TRUE(View.IsEnabled(TCommandId::SaveSongAs));
  ASSERT_GT(Song().InstrumentCount(), 0);
  const std::string kick = Song().Instruments[0]->Samples[0].FileName;
  ASSERT_FALSE(kick.empty());

  // A copy saved elsewhere still plays the demo's samples where they are installed.
  const std::vector<std::uint8_t> demo = ReadBytes(RUXBEAT_DEMO_SONG);
  SaveAs("my-beat.rx");
  EXPECT_EQ(ReadBytes(RUXBEAT_DEMO_SONG), demo);
  Files.Answers.push_back(Path("my-beat.rx"));
  ASSERT_TRUE(Logic->OpenSong());
  EXPECT_EQ(Song().Instruments[0]->Samples[0].FileName, kick);
}

TEST_F(LifecycleTest, WithoutTheDemoSongOpenDemoSaysSoAndChangesNothing) {
  ToggleHit(3);
  const std::vector<std::uint8_t> before = SongBytes();
  EXPECT_FALSE(Logic->OpenDemoSong(std::nullopt));
  const auto questions = Asked();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].Text, "The demo song is not installed.");
  EXPECT_EQ(questions[0].Icon, TPromptIcon::Error);
  EXPECT_EQ(SongBytes(), before);
  EXPECT_TRUE(Logic->Modified());
}

TEST_F(LifecycleTest, AFailedOpenLeavesEverythingAsItWas) {
  struct TCase {
    std::string File;     // in the test's folder
    std::string Message;  // how the message begins; every one names the file
  };
  const TCase cases[] = {
      {"picture.rx", "Failed to load file!\r\n"},
      {"damaged.rx", ""},
      {"missing.rx", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    Restart();
    const std::string good = Path("good.rx");
    WriteSongFile(good, "Good", "Verse", 3);
    WriteBytes(Path("picture.rx"), {'P', 'N', 'G', '!', 0, 1, 2, 3, 4, 5, 6, 7});
    std::vector<std::uint8_t> bytes = ReadBytes(good);
    bytes.resize(bytes.size() - 7);
    WriteBytes(Path("damaged.rx"), bytes);

    Files.Answers.push_back(good);
    ASSERT_TRUE(Logic->OpenSong());
    Logic->SetCurrentPattern(2);
    ToggleHit(4);
    const std::vector<std::uint8_t> before = SongBytes();
    View.Calls.clear();
    const int cuts = View.CancelledCuts;
    const std::size_t asked = Asked().size();
    Files.Answers.push_back(Path(c.File));
    Prompt.Push(A::No);  // do not save the change first

    EXPECT_FALSE(Logic->OpenSong());
    const auto questions = Asked();
    ASSERT_EQ(questions.size(), asked + 2);
    EXPECT_EQ(questions[asked].Text, OpenQuestion);
    EXPECT_EQ(questions[asked + 1].Icon, TPromptIcon::Error);
    EXPECT_EQ(questions[asked + 1].Buttons, TPromptButtons::Ok);
    // Every message names the file.
    EXPECT_NE(questions[asked + 1].Text.find(Path(c.File)), std::string::npos)
        << questions[asked + 1].Text;
    EXPECT_TRUE(questions[asked + 1].Text.starts_with(c.Message)) << questions[asked + 1].Text;
    EXPECT_EQ(SongBytes(), before);
    EXPECT_EQ(Song().FileName, Absolute(good));
    EXPECT_EQ(Logic->CurrentPattern(), 2);
    EXPECT_EQ(View.StepPattern, 2);
    EXPECT_TRUE(Logic->Modified());
    EXPECT_EQ(View.Caption, "Ruxbeat - [good.rx *]");
    EXPECT_EQ(View.CancelledCuts, cuts);
    EXPECT_TRUE(View.Calls.empty());
    // The undo history still belongs to this song.
    Logic->UndoEdit();
    EXPECT_FALSE(Logic->Modified());
    EXPECT_EQ(View.Caption, "Ruxbeat - [good.rx]");
  }
}

TEST_F(LifecycleTest, SaveOfANewSongRunsSaveAsWithAFileNameMadeFromTheSongName) {
  struct TCase {
    std::string SongName;
    std::string Preset;  // what the dialog shows first
    std::string Chosen;  // in the test's folder
    std::string Written;
  };
  const TCase cases[] = {
      {"New Song", "New Song", "beat.txt", "beat.rx"},
      {"Song: a/b?", "Song_ a_b_", "plain", "plain.rx"},
      {"AC/DC <live>*", "AC_DC _live__", "my.dir/beat", "my.dir/beat.rx"},
      {"x", "x", "keep.rx", "keep.rx"},
      {"y", "y", "two.tar.gz", "two.tar.rx"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Chosen);
    Restart();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("my.dir"))));
    Song().Name = c.SongName;
    ToggleHit(0);
    Files.Answers.push_back(Path(c.Chosen));

    EXPECT_TRUE(Logic->SaveSong());
    ASSERT_EQ(Files.Requests.size(), 1u);
    EXPECT_EQ(Files.Requests[0].Kind, TFileChooser::TKind::SaveSongAs);
    // At home: a bare name would open the dialog in the folder of the last file dialog.
    EXPECT_EQ(Files.Requests[0].FileName, QDir::homePath().toStdString() + "/" + c.Preset);
    EXPECT_EQ(Files.Requests[0].Filter, "Ruxbeat songs (*.rx)");
    EXPECT_EQ(Files.Requests[0].DefaultSuffix, "rx");
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(ReadBytes(Path(c.Written)), SongBytes());
    EXPECT_EQ(Song().FileName, Absolute(Path(c.Written)));
    EXPECT_FALSE(Logic->Modified());
    const std::string shown = QFileInfo(QString::fromStdString(c.Written)).fileName().toStdString();
    EXPECT_EQ(View.Caption, "Ruxbeat - [" + shown + "]");
    EXPECT_FALSE(View.IsEnabled(TCommandId::SaveSong));
    // The dialog shows the last choice next time.
    EXPECT_EQ(Logic->SaveDialogFileName(), Path(c.Written));
  }
}

TEST_F(LifecycleTest, SaveAsOverAnExistingFileAsksOnce) {
  struct TCase {
    std::vector<A> Answers;  // to the overwrite question
    bool Saved;
  };
  const TCase cases[] = {{{A::Yes}, true}, {{A::No}, false}, {{}, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Saved);
    Restart();
    const std::string existing = Path("there.rx");
    WriteSongFile(existing, "There", "Old");
    const std::vector<std::uint8_t> old = ReadBytes(existing);
    ToggleHit(7);
    Files.Answers.push_back(Path("there.txt"));  // becomes there.rx
    for (A answer : c.Answers) Prompt.Push(answer);

    EXPECT_EQ(Logic->SaveSongAs(), c.Saved);
    const auto questions = Asked();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].Text, OverwriteQuestion);
    EXPECT_EQ(questions[0].Icon, TPromptIcon::Warning);
    EXPECT_EQ(questions[0].Buttons, TPromptButtons::YesNo);
    EXPECT_EQ(ReadBytes(existing), c.Saved ? SongBytes() : old);
    EXPECT_EQ(Logic->Modified(), !c.Saved);
    EXPECT_EQ(View.Caption, c.Saved ? "Ruxbeat - [there.rx]" : "Ruxbeat - [New Song *]");
  }
  // Cancelling the dialog asks nothing and changes nothing.
  Restart();
  ToggleHit(7);
  EXPECT_FALSE(Logic->SaveSongAs());
  EXPECT_TRUE(Asked().empty());
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(Song().FileName, "");
}

TEST_F(LifecycleTest, AFailedSaveKeepsTheMarkTheFileNameAndSaysWhy) {
  const std::string folder = Path("gone");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  Files.Answers.push_back(folder + "/song.rx");
  ASSERT_TRUE(Logic->SaveSongAs());
  const std::string fileName = Song().FileName;
  ToggleHit(2);
  std::filesystem::remove_all(folder);
  const std::vector<std::uint8_t> changed = SongBytes();

  // Save to the song's own file.
  EXPECT_FALSE(Logic->SaveSong());
  // Save as to a folder that does not exist either: the song keeps its old file name.
  Files.Answers.push_back(Path("nowhere/other.rx"));
  EXPECT_FALSE(Logic->SaveSongAs());

  const auto questions = Asked();
  ASSERT_EQ(questions.size(), 2u);
  // Each says why and offers another place (declined here: the safe answer).
  for (const auto& question : questions) {
    EXPECT_EQ(question.Icon, TPromptIcon::Warning);
    EXPECT_EQ(question.Buttons, TPromptButtons::SaveAsCancel);
    EXPECT_EQ(question.Text.rfind("Cannot ", 0), 0u) << question.Text;
  }
  EXPECT_NE(questions[0].Text.find(fileName), std::string::npos) << questions[0].Text;
  EXPECT_NE(questions[1].Text.find("nowhere/other.rx"), std::string::npos) << questions[1].Text;
  EXPECT_EQ(Song().FileName, fileName);
  EXPECT_EQ(SongBytes(), changed);
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(View.Caption, "Ruxbeat - [song.rx *]");
  EXPECT_TRUE(View.IsEnabled(TCommandId::SaveSong));

  // A question's "Yes" whose save fails cancels what asked.
  Prompt.Push(A::Yes);
  EXPECT_FALSE(Logic->NewSong());
  Prompt.Push(A::Yes);
  EXPECT_FALSE(Logic->CloseQuery());
  EXPECT_EQ(SongBytes(), changed);
  EXPECT_EQ(Prompt.Unanswered(), 0);
}

// The installed demo opened from a file manager, in a folder the user may not write to: Save
// offers Save as..., whose dialog proposes the song's own file.
TEST_F(LifecycleTest, ASaveThatCannotWriteTheSongsPlaceOffersSaveAs) {
  const std::string folder = Path("installed");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  WriteSongFile(folder + "/demo.rx", "Demo", "Verse");
  Files.Answers.push_back(folder + "/demo.rx");
  ASSERT_TRUE(Logic->OpenSong());
  const std::string own = Song().FileName;
  ToggleHit(5);
  // The folder goes: even root cannot write there then.
  std::filesystem::remove_all(folder);

  struct TCase {
    std::vector<A> Answers;             // to the offer
    std::optional<std::string> Chosen;  // in the save dialog
    bool Saved;
  };
  const TCase cases[] = {
      {{}, std::nullopt, false},          // Cancel
      {{A::Yes}, std::nullopt, false},    // Save as..., dialog cancelled
      {{A::Yes}, Path("mine.rx"), true},  // Save as..., saved elsewhere
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Saved);
    const std::size_t asked = Asked().size();
    Files.Requests.clear();
    for (A answer : c.Answers) Prompt.Push(answer);
    if (c.Chosen) Files.Answers.push_back(*c.Chosen);

    EXPECT_EQ(Logic->SaveSong(), c.Saved);
    const auto questions = Asked();
    ASSERT_EQ(questions.size(), asked + 1);
    EXPECT_EQ(questions[asked].Buttons, TPromptButtons::SaveAsCancel);
    EXPECT_NE(questions[asked].Text.find(own), std::string::npos) << questions[asked].Text;
    ASSERT_EQ(Files.Requests.size(), c.Answers.empty() ? 0u : 1u);
    if (!Files.Requests.empty()) {
      EXPECT_EQ(Files.Requests[0].Kind, TFileChooser::TKind::SaveSongAs);
      EXPECT_EQ(Files.Requests[0].FileName, own);
    }
    EXPECT_EQ(Logic->Modified(), !c.Saved);
  }
  EXPECT_EQ(Song().FileName, Absolute(Path("mine.rx")));
  EXPECT_EQ(ReadBytes(Path("mine.rx")), SongBytes());
}

// The save dialog proposes the file of the song being saved, never the last choice made for
// another song, nor (by a bare name) the folder of the last dialog.
TEST_F(LifecycleTest, SaveAsProposesThisSongsOwnPlace) {
  const std::string home = QDir::homePath().toStdString() + "/";
  SaveAs("first.rx");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("other"))));
  WriteSongFile(Path("other/second.rx"), "Second", "Verse");
  Files.Answers.push_back(Path("other/second.rx"));
  ASSERT_TRUE(Logic->OpenSong());
  EXPECT_EQ(Logic->SaveDialogFileName(), Absolute(Path("other/second.rx")));

  ASSERT_TRUE(Logic->NewSong());
  EXPECT_EQ(Logic->SaveDialogFileName(), home + "New Song");

  ASSERT_TRUE(Logic->OpenDemoSong(std::string(RUXBEAT_DEMO_SONG)));
  EXPECT_EQ(Logic->SaveDialogFileName(), home + FileNameFromSongName(Song().Name));

  // A choice that was not saved (the overwrite declined) is this song's and stays proposed.
  Files.Answers.push_back(Path("first.rx"));
  Prompt.Push(A::No);
  EXPECT_FALSE(Logic->SaveSongAs());
  EXPECT_EQ(Logic->SaveDialogFileName(), Path("first.rx"));
}

TEST_F(LifecycleTest, CloseQuestionAndAnswers) {
  struct TCase {
    const char* Name;
    bool Modified;
    bool HasFile;  // else "Yes" runs Save as, whose dialog is cancelled
    std::vector<A> Answers;
    bool MayClose;
    bool Saved;
  };
  const TCase cases[] = {
      {"unchanged", false, true, {}, true, false},
      {"cancel", true, true, {A::Cancel}, false, false},
      {"don't save", true, true, {A::No}, true, false},
      {"save", true, true, {A::Yes}, true, true},
      {"save as cancelled", true, false, {A::Yes}, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    if (c.HasFile) SaveAs("song.rx");
    const std::vector<std::uint8_t> file = ReadBytes(Path("song.rx"));
    if (c.Modified) ToggleHit(9);
    for (A answer : c.Answers) Prompt.Push(answer);

    EXPECT_EQ(Logic->CloseQuery(), c.MayClose);
    const auto questions = Asked();
    ASSERT_EQ(questions.size(), c.Modified ? 1u : 0u);
    if (c.Modified) {
      EXPECT_EQ(questions[0].Text, CloseQuestion);
      EXPECT_EQ(questions[0].Icon, TPromptIcon::Warning);
      EXPECT_EQ(questions[0].Buttons, TPromptButtons::YesNoCancel);
    }
    EXPECT_EQ(ReadBytes(Path("song.rx")), c.Saved ? SongBytes() : file);
    EXPECT_EQ(Logic->Modified(), c.Modified && !c.Saved);
  }
}

TEST_F(LifecycleTest, YesWhilePlayingStopsPlaybackAndSaves) {
  struct TCase {
    const char* Name;
    std::function<bool(TMainFormLogic&)> Command;
  };
  const TCase cases[] = {
      {"close", [](TMainFormLogic& logic) { return logic.CloseQuery(); }},
      {"new", [](TMainFormLogic& logic) { return logic.NewSong(); }},
      {"open", [](TMainFormLogic& logic) { return logic.OpenSong(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    SaveAs("song.rx");
    WriteSongFile(Path("other.rx"), "Other", "Other");
    Files.Answers.push_back(Path("other.rx"));
    ToggleHit(6);
    const std::vector<std::uint8_t> changed = SongBytes();
    Song().SetLooped(true);  // plays until stopped
    Logic->PlayPattern(false);
    ASSERT_TRUE(Song().Playing);
    Prompt.Push(A::Yes);

    EXPECT_TRUE(c.Command(*Logic));
    EXPECT_FALSE(Song().Playing);
    EXPECT_EQ(ReadBytes(Path("song.rx")), changed);
    EXPECT_EQ(AskedTexts().size(), 1u);  // the question only, no failure
  }
}

TEST_F(LifecycleTest, ExportQuestionsAndTheSettingsItUses) {
  // One instrument with a click sample, one hit.
  WriteClick(Path("click.wav"));
  Song().AddInstrument();
  ASSERT_EQ(Song().Instruments[0]->LoadSample(0, Path("click.wav")), 0);
  Song().Patterns[0]->Tracks[0]->Instrument = Song().Instruments[0];
  Song().Name = "Drums: take 1";
  ToggleHit(0);
  const SettingsType saved = Settings;
  Settings.ExportSamplingRate = 1;  // 48000 Hz
  Settings.ExportNumChannels = 0;   // mono
  Settings.ExportBitDepth = 0;      // 16 bit
  Settings.ExportSplitByInstrument = false;
  Settings.ExportHumanizingValue = 0;

  // Cancelled: nothing.
  EXPECT_FALSE(Logic->ExportSongToWAV());
  ASSERT_EQ(Files.Requests.size(), 1u);
  const TFileChooser::TRequest& request = Files.Requests[0];
  EXPECT_EQ(request.Kind, TFileChooser::TKind::ExportWav);
  EXPECT_EQ(request.Title, "Export to WAV");
  EXPECT_EQ(request.Filter, "Wave audio (*.wav)");
  EXPECT_EQ(request.DefaultSuffix, "wav");
  // A song never saved: the dialog starts at home.
  const std::string home = QDir::homePath().toStdString() + "/";
  EXPECT_EQ(request.FileName, home + "Drums_ take 1");
  EXPECT_TRUE(Log.Lines.empty());

  // A chosen name gets ".wav"; the file has the format the settings name.
  Files.Answers.push_back(Path("mix.txt"));
  EXPECT_TRUE(Logic->ExportSongToWAV());
  const TWavFormat format = ReadWavFormat(Path("mix.wav"));
  EXPECT_EQ(format.FormatTag, 1);
  EXPECT_EQ(format.Rate, 48000);
  EXPECT_EQ(format.Channels, 1);
  EXPECT_EQ(format.Bits, 16);
  EXPECT_TRUE(Asked().empty());
  EXPECT_EQ(Files.Requests.back().FileName, home + "Drums_ take 1");
  EXPECT_EQ(Logic->ExportDialogFileName(), Path("mix.wav"));

  // Again over the same file: the exporter's own question is the only one.
  Settings.ExportSamplingRate = 0;
  Settings.ExportNumChannels = 1;
  Settings.ExportBitDepth = 1;
  Files.Answers.push_back(Path("mix.wav"));
  Prompt.Push(A::Yes);
  EXPECT_TRUE(Logic->ExportSongToWAV());
  EXPECT_EQ(AskedTexts(),
            std::vector<std::string>{"File " + Path("mix.wav") +
                                     " exists already. Do you want to overwrite it?"});
  const TWavFormat again = ReadWavFormat(Path("mix.wav"));
  EXPECT_EQ(again.FormatTag, 3);
  EXPECT_EQ(again.Rate, 44100);
  EXPECT_EQ(again.Channels, 2);
  EXPECT_EQ(again.Bits, 32);

  // "Normalize" in the settings reaches the export: the click's peak comes to -0.1 dBFS.
  Settings.ExportNormalize = true;
  Files.Answers.push_back(Path("mix.wav"));
  Prompt.Push(A::Yes);
  EXPECT_TRUE(Logic->ExportSongToWAV());
  ASSERT_GE(Log.Lines.size(), 2u);
  EXPECT_TRUE(Log.Lines.end()[-2].starts_with("Normalized: gain +")) << Log.Lines.end()[-2];
  EXPECT_EQ(Log.Lines.back(), "Peak level: -0.1 dBFS left, -0.1 dBFS right");

  // Declining the exporter's question fails the export, and says so.
  Files.Answers.push_back(Path("mix.wav"));
  Prompt.Push(A::No);
  EXPECT_FALSE(Logic->ExportSongToWAV());
  const auto questions = Asked();
  ASSERT_EQ(questions.size(), 4u);
  EXPECT_EQ(questions[3].Text, "Failed to export song!");
  EXPECT_EQ(questions[3].Icon, TPromptIcon::Error);
  EXPECT_EQ(questions[3].Buttons, TPromptButtons::Ok);
  // Exporting changes nothing of the document.
  EXPECT_TRUE(Logic->Modified());
  EXPECT_EQ(View.Caption, "Ruxbeat - [Drums: take 1 *]");
  Settings = saved;
}

// Both export dialogs start in the current song's folder, or where this song was last exported
// to; never in a folder chosen for another song.
TEST_F(LifecycleTest, ExportDialogsStartInTheSongsOwnFolder) {
  ASSERT_TRUE(QDir(QString::fromStdString(Path(""))).mkpath("a/out"));
  ASSERT_TRUE(QDir(QString::fromStdString(Path(""))).mkpath("b"));
  WriteSongFile(Path("a/one.rx"), "One", "Intro");
  WriteSongFile(Path("b/two.rx"), "Two", "Verse");
  using TExport = bool (TMainFormLogic::*)();
  for (TExport run : {&TMainFormLogic::ExportSongToWAV, &TMainFormLogic::ExportSongToMIDI}) {
    const std::string ext = run == &TMainFormLogic::ExportSongToWAV ? ".wav" : ".mid";
    SCOPED_TRACE(ext);
    Files.Answers.push_back(Path("a/one.rx"));
    ASSERT_TRUE(Logic->OpenSong());
    Files.Requests.clear();
    EXPECT_FALSE((Logic.get()->*run)());  // cancelled
    ASSERT_EQ(Files.Requests.size(), 1u);
    EXPECT_EQ(Files.Requests[0].FileName, Path("a/One"));

    // Exported elsewhere: this song's dialog comes back there (whether the export worked).
    Files.Answers.push_back(Path("a/out/mix"));
    (Logic.get()->*run)();
    EXPECT_FALSE((Logic.get()->*run)());
    EXPECT_EQ(Files.Requests.back().FileName, Path("a/out/mix" + ext));

    // Another song: its own folder, not the last export of the one before.
    Files.Answers.push_back(Path("b/two.rx"));
    ASSERT_TRUE(Logic->OpenSong());
    EXPECT_FALSE((Logic.get()->*run)());
    EXPECT_EQ(Files.Requests.back().FileName, Path("b/Two"));
    // A new song was never saved: home, never the folder of the song before it.
    ASSERT_TRUE(Logic->NewSong());
    EXPECT_FALSE((Logic.get()->*run)());
    EXPECT_EQ(Files.Requests.back().FileName,
              QDir::homePath().toStdString() + "/" + FileNameFromSongName(Song().Name));
  }
}

TEST_F(LifecycleTest, AnExportThatThrowsSaysWhyOnce) {
  struct TThrowingRunner : TExportRunner {
    int Export(TSong&, const TRequest&) override { throw std::runtime_error("Disk on fire"); }
  } runner;
  TMainFormLogic logic(View, Files, runner);
  logic.StartUp(std::nullopt);
  Files.Answers.push_back(Path("mix"));
  EXPECT_FALSE(logic.ExportSongToWAV());
  const auto questions = Asked();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].Text, "Disk on fire");
  EXPECT_EQ(questions[0].Icon, TPromptIcon::Error);
}

TEST_F(LifecycleTest, MidiExportAsksForAFileAndSaysWhyItFailed) {
  // A fresh song: one pattern, one track without an instrument, nothing that sounds.
  Files.Answers.push_back(Path("beat.txt"));
  EXPECT_FALSE(Logic->ExportSongToMIDI());
  ASSERT_EQ(Files.Requests.size(), 1u);
  EXPECT_EQ(Files.Requests[0].Kind, TFileChooser::TKind::ExportMidi);
  EXPECT_EQ(Files.Requests[0].Title, "Export to MIDI");
  EXPECT_EQ(Files.Requests[0].DefaultSuffix, "mid");
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"Failed to export song!\r\nNo file written: "
                                                   "nothing sounds in this song."});
  EXPECT_FALSE(std::filesystem::exists(Path("beat.mid")));

  // With a note: the chosen name gets ".mid" and the dialog offers it next time.
  Song().AddInstrument();
  Song().Instruments[0]->MIDINote = 38;
  Song().Patterns[0]->Tracks[0]->Instrument = Song().Instruments[0];
  ToggleHit(4);
  Files.Answers.push_back(Path("beat.txt"));
  EXPECT_TRUE(Logic->ExportSongToMIDI());
  const std::vector<std::uint8_t> bytes = ReadBytes(Path("beat.mid"));
  ASSERT_GT(bytes.size(), 14u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "MThd");
  EXPECT_FALSE(Logic->ExportSongToMIDI());  // cancelled
  EXPECT_EQ(Files.Requests.back().FileName, Path("beat.mid"));
  EXPECT_EQ(AskedTexts().size(), 1u);

  // Over the same file: No keeps the file and ends quietly; Yes replaces it.
  const std::string overwrite =
      "File " + Path("beat.mid") + " exists already. Do you want to overwrite it?";
  ToggleHit(8);
  Files.Answers.push_back(Path("beat.mid"));
  Prompt.Push(A::No);
  EXPECT_FALSE(Logic->ExportSongToMIDI());
  EXPECT_EQ(AskedTexts().size(), 2u);
  EXPECT_EQ(AskedTexts().back(), overwrite);
  EXPECT_EQ(ReadBytes(Path("beat.mid")), bytes);
  Files.Answers.push_back(Path("beat.mid"));
  Prompt.Push(A::Yes);
  EXPECT_TRUE(Logic->ExportSongToMIDI());
  EXPECT_EQ(AskedTexts().size(), 3u);
  EXPECT_NE(ReadBytes(Path("beat.mid")), bytes);
}

TEST_F(LifecycleTest, AppendedPatternsAndTheStepHandler) {
  for (int i = 0; i < 17; ++i) Song().AddInstrument();
  // Tracks for the first 16 instruments, in order; one sequence entry of one pass at the end.
  EXPECT_EQ(Logic->AppendPattern(), 1);
  const TDrumPattern& pattern = *Song().Patterns[1];
  ASSERT_EQ(pattern.TrackCount, 16);
  for (int t = 0; t < 16; ++t) EXPECT_EQ(pattern.Tracks[t]->Instrument, Song().Instruments[t]);
  EXPECT_EQ(Song().SequenceLength, 2);
  EXPECT_EQ(Song().Sequence[1], (SequenceEntry{1, 1}));
  EXPECT_EQ(Logic->CurrentPattern(), 1);
  EXPECT_EQ(View.StepPattern, 1);

  const std::pair<int, int> selections[] = {{0, 0}, {5, 1}, {-3, 0}, {1, 1}};
  for (const auto& [asked, current] : selections) {
    Logic->SetCurrentPattern(asked);
    EXPECT_EQ(Logic->CurrentPattern(), current) << asked;
    EXPECT_EQ(View.StepPattern, current) << asked;
  }
  while (Song().PatternCount() < TSong::MaxPatterns) Song().AddPattern();
  EXPECT_EQ(Logic->AppendPattern(), -1);
  EXPECT_EQ(Logic->CurrentPattern(), 1);
  while (Song().PatternCount() > 0) Song().DeletePattern(0);
  Logic->SetCurrentPattern(3);
  EXPECT_EQ(Logic->CurrentPattern(), 0);
  EXPECT_EQ(View.StepPattern, -1);
}

// A backup the trash refuses is kept, and the save that met it says so in the status bar,
// once: here no trash takes files (the desktop trash's folders point nowhere).
TEST_F(LifecycleTest, BackupsTheTrashRefusesAreKeptAndTheStatusBarSaysSo) {
  struct TNoTrash {
    explicit TNoTrash(const std::string& nowhere) {
      for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        Saved.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
        qputenv(name, QByteArray::fromStdString(nowhere));
      }
    }
    ~TNoTrash() {
      for (const auto& [name, set, value] : Saved) set ? qputenv(name, value) : qunsetenv(name);
    }
    std::vector<std::tuple<const char*, bool, QByteArray>> Saved;
  } noTrash(Path("no such folder"));
  WriteBytes(Path("probe"), {1});
  if (TTrash::MoveToTrash(Path("probe"))) GTEST_SKIP() << "a trash takes files in " << Path("");

  Song().SetNumBackups(1);
  Files.Answers.push_back(Path("song.rx"));
  ASSERT_TRUE(Logic->SaveSongAs());
  const std::vector<std::uint8_t> first = ReadBytes(Path("song.rx"));
  ToggleHit(2);
  ASSERT_TRUE(Logic->SaveSong());  // the first version becomes backup 1
  const std::vector<std::uint8_t> second = ReadBytes(Path("song.rx"));
  EXPECT_TRUE(View.StatusMessages.empty());

  ToggleHit(3);
  ASSERT_TRUE(Logic->SaveSong());
  EXPECT_EQ(ReadBytes(Path("song.rx.~1~")), first);
  EXPECT_EQ(ReadBytes(Path("song.rx")), SongBytes());
  EXPECT_NE(SongBytes(), second);
  EXPECT_EQ(View.StatusMessages,
            std::vector<std::string>{"The trash refused the oldest backup of song.rx: it was "
                                     "kept, and the version just replaced has no backup"});
  EXPECT_FALSE(Logic->Modified());
}

TEST_F(LifecycleTest, BackupCountFromTheSettingsRow) {
  const std::pair<int, int> rows[] = {{0, 0}, {3, 3}, {5, 5}, {-1, 5}, {6, 5}, {1, 1}, {99, 1}};
  SettingsType settings;
  for (const auto& [row, count] : rows) {
    settings.SaveNumBackups = row;
    Logic->ApplyNumBackups(settings);
    EXPECT_EQ(Song().NumBackups, count) << row;
  }
}

}  // namespace
