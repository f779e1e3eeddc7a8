// Playback lock and unlock, and which commands are enabled: events that come twice, late, or
// while a new playback runs change nothing, and the editing mode comes back as it was.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <set>

#include "LogicFixture.h"
#include "app/logic/CommandEnabling.h"
#include "model/Song.h"

using namespace logic_test;

namespace {

using Id = TCommandId;

// Off while playback is locked; everything else but Stop's neighbours stays as it was.
const std::vector<Id> LockedOff = {Id::NewSong,
                                   Id::OpenSong,
                                   Id::SaveSong,
                                   Id::SaveSongAs,
                                   Id::ExportSongToWAV,
                                   Id::ExportSongToMIDI,
                                   Id::ImportMIDI,
                                   Id::ShowOptionsForm,
                                   Id::EditModeToggle,
                                   Id::PlaySong,
                                   Id::ResumeSong,
                                   Id::PlayPattern,
                                   Id::ResumePattern,
                                   Id::PlayLooped,
                                   Id::PatternList,
                                   Id::SongSequenceList,
                                   Id::Undo,
                                   Id::Redo,
                                   Id::AddTrack,
                                   Id::DeleteTrack,
                                   Id::DeleteHit,
                                   Id::AddPattern,
                                   Id::AddCopiedPattern,
                                   Id::DeletePattern,
                                   Id::AddInstrument,
                                   Id::DeleteInstrument,
                                   Id::EditInstrument,
                                   Id::SelectInstrument,
                                   Id::PlaylistAddEntry,
                                   Id::PlaylistDeleteEntry,
                                   Id::PlaylistEditEntry,
                                   Id::PatternMetreEdits};
// Commands that follow editing mode alone: the tests expect them off whenever editing is off,
// whether or not playback is locked, and on otherwise.
const std::vector<Id> Selection = {
    Id::FillSelectionSingleHits, Id::FillSelectionTuplets, Id::CutSelection, Id::CopySelection,
    Id::PasteSelection,          Id::DeleteSelection,      Id::SelectAll,    Id::IncreaseVelocity,
    Id::DecreaseVelocity};

// The five inputs read, in brace order and as the case names show, as locked, modified, editing,
// can undo and can redo. Each case lists exactly the commands expected off, and every other
// command must be on. For example, "can redo" has the song unmodified with nothing to undo, so
// only SaveSong and Undo are off.
TEST(CommandEnabling, FollowsLockModifiedEditingModeAndUndo) {
  using TInputs = TCommandEnabling::TInputs;
  struct TCase {
    const char* Name;
    TInputs Inputs;
    std::set<Id> Off;
  };
  // Both the lock and editing being off turn commands off, so the last case needs the union of the
  // two lists. A set merges any overlap and lets count() serve as a membership test.
  std::set<Id> lockedAndSelection(LockedOff.begin(), LockedOff.end());
  lockedAndSelection.insert(Selection.begin(), Selection.end());
  const TCase cases[] = {
      {"saved, editing", {false, false, true, false, false}, {Id::SaveSong, Id::Undo, Id::Redo}},
      {"modified, can undo", {false, true, true, true, false}, {Id::Redo}},
      {"can redo", {false, false, true, false, true}, {Id::SaveSong, Id::Undo}},
      {"editing off", {false, true, false, true, true}, {Selection.begin(), Selection.end()}},
      {"locked, modified, editing on",
       {true, true, true, true, true},
       {LockedOff.begin(), LockedOff.end()}},
      {"locked, editing off", {true, true, false, true, true}, lockedAndSelection},
  };
  for (const TCase& c : cases) {
    const TCommandEnabling enabling(c.Inputs);
    // Casting each integer below CommandCount to an Id assumes the enumerators run from zero with
    // no gaps.
    for (int i = 0; i < CommandCount; ++i) {
      const auto id = static_cast<Id>(i);
      // The streamed case name and command name say which command in which case broke the rule.
      EXPECT_EQ(enabling.Enabled(id), !c.Off.count(id)) << c.Name << ": " << CommandName(id);
    }
  }
}

// Empty names fail one by one. Duplicates collapse in the set, so any two commands that share a
// name make its size fall short of CommandCount.
TEST(CommandEnabling, EveryCommandHasItsOwnName) {
  std::set<std::string_view> names;
  for (int i = 0; i < CommandCount; ++i) {
    const std::string_view name = CommandName(static_cast<Id>(i));
    EXPECT_FALSE(name.empty()) << i;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(CommandCount));
  EXPECT_EQ(CommandName(Id::ExportSongToWAV), "ExportSongToWAV");
  EXPECT_EQ(CommandName(Id::SongSequenceList), "SongSequenceList");
}

// Adds a small interpreter, so that each case can be written as a list of step words.
class PlaybackLockTest : public TLogicTest {
 protected:
  // One step of a script: "start"/"stop" deliver a playback event to the logic as the posted
  // call would; "toggle" is the user's EditModeToggle; "play"/"halt" start (looped) and stop
  // real playback, whose events are posted; "run" runs what was posted.
  void Step(const std::string& step) {
    // "start" and "stop" call the handlers directly, with no event loop, as if the posted call had
    // just arrived.
    if (step == "start") {
      Logic->PlaybackStarted();
    } else if (step == "stop") {
      Logic->PlaybackStopped();
    } else if (step == "toggle") {
      Logic->ToggleEditingMode();
    } else if (step == "play") {
      // Looped, so the pattern keeps playing until "halt". An ASSERT inside a helper returns only
      // from Step, not from the test, so a failed start still lets the later checks run.
      Song().SetLooped(true);
      Logic->PlayPattern(false);
      ASSERT_TRUE(Song().Playing);
    } else if (step == "halt") {
      Logic->Stop();
    } else if (step == "run") {
      // Delivers everything posted to this thread so far, such as the started and stopped
      // notifications from real playback.
      QCoreApplication::processEvents();
    } else {
      // An unknown word fails with its text, so a typo in a script cannot pass silently.
      FAIL() << step;
    }
  }

  // SaveSong, Undo and Redo also depend on the modified and undo state, so the lock alone does not
  // decide them. Stop, Exit and EditHit must be on in every state.
  void ExpectCommands(bool locked, bool editing) {
    for (Id id : LockedOff) {
      if (id == Id::SaveSong || id == Id::Undo || id == Id::Redo) continue;
      EXPECT_EQ(View.IsEnabled(id), !locked) << CommandName(id);
    }
    for (Id id : Selection) EXPECT_EQ(View.IsEnabled(id), editing) << CommandName(id);
    EXPECT_TRUE(View.IsEnabled(Id::Stop));
    EXPECT_TRUE(View.IsEnabled(Id::Exit));
    EXPECT_TRUE(View.IsEnabled(Id::EditHit));
  }
};

// After each script the lock, the logic's editing mode and the window's editing flag must all
// agree with the case. The window must have been told of mode changes exactly in the listed order,
// so a repeated or late event that sends an extra "EditingOn" fails the case.
TEST_F(PlaybackLockTest, EventsSetTheStateOutright) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Steps;
    bool Locked;
    bool Editing;
    std::vector<std::string> ModeChanges;  // what the window was told, in order
  };
  // In "toggle while locked" both toggles send nothing to the window, and the stop restores
  // editing as it was before the lock, which was on. In "late stop, editing off" a stop with no
  // lock must not turn editing back on.
  const TCase cases[] = {
      {"start, stop", {"start", "stop"}, false, true, {"EditingOff", "EditingOn"}},
      {"start only", {"start"}, true, false, {"EditingOff"}},
      {"both twice", {"start", "start", "stop", "stop"}, false, true, {"EditingOff", "EditingOn"}},
      {"late stop", {"stop"}, false, true, {}},
      {"late stop, editing off", {"toggle", "stop"}, false, false, {"EditingOff"}},
      {"late stop after a run",
       {"start", "stop", "stop"},
       false,
       true,
       {"EditingOff", "EditingOn"}},
      {"editing off before", {"toggle", "start", "stop"}, false, false, {"EditingOff"}},
      {"toggle while locked",
       {"start", "toggle", "toggle", "stop"},
       false,
       true,
       {"EditingOff", "EditingOn"}},
      {"real playback", {"play", "run", "halt", "run"}, false, true, {"EditingOff", "EditingOn"}},
      // The first run's stop is still posted when the second run starts: it is ignored, and
      // the second run's start finds the window locked already.
      {"stop racing a restart",
       {"play", "run", "halt", "play", "run"},
       true,
       false,
       {"EditingOff"}},
      {"restart, then its stop",
       {"play", "run", "halt", "play", "run", "halt", "run"},
       false,
       true,
       {"EditingOff", "EditingOn"}},
      {"stop before its start ran",
       {"play", "halt", "run"},
       false,
       true,
       {"EditingOff", "EditingOn"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Restart();
    for (const std::string& step : c.Steps) Step(step);
    EXPECT_EQ(Logic->PlaybackLocked(), c.Locked);
    EXPECT_EQ(Logic->EditingMode(), c.Editing);
    EXPECT_EQ(View.Editing, c.Editing);
    std::vector<std::string> modes;
    for (const std::string& call : View.Calls) {
      // rfind with position 0 works as a prefix test: only calls beginning with "Editing" are
      // kept.
      if (call.rfind("Editing", 0) == 0) modes.push_back(call);
    }
    EXPECT_EQ(modes, c.ModeChanges);
    ExpectCommands(c.Locked, c.Editing);
    // Halts any playback a case left running, such as "start only" or "stop racing a restart",
    // before the next case's Restart.
    Logic->Stop();
  }
}

// ToggleHit(0) leaves an undoable edit, so SaveSong and Undo start on. The lock turns both off,
// and unlocking brings them back from the song's state. Redo stays off because nothing was undone.
TEST_F(PlaybackLockTest, LockedCommandsAndSaveSongFollowTheState) {
  ToggleHit(0);
  EXPECT_TRUE(View.IsEnabled(Id::SaveSong));
  EXPECT_TRUE(View.IsEnabled(Id::Undo));
  Logic->PlaybackStarted();
  EXPECT_FALSE(View.IsEnabled(Id::SaveSong));
  EXPECT_FALSE(View.IsEnabled(Id::Undo));
  // An edit during playback (the hit dialog may make one) marks the song but keeps Save off.
  ToggleHit(1);
  // The caption's " *" shows the song is marked modified even though SaveSong stays disabled until
  // the unlock.
  EXPECT_EQ(View.Caption, "Ruxbeat - [New Song *]");
  EXPECT_FALSE(View.IsEnabled(Id::SaveSong));
  Logic->PlaybackStopped();
  EXPECT_TRUE(View.IsEnabled(Id::SaveSong));
  EXPECT_TRUE(View.IsEnabled(Id::Undo));
  EXPECT_FALSE(View.IsEnabled(Id::Redo));
}

TEST_F(PlaybackLockTest, ANaturalEndUnlocksFromTheTimerThread) {
  TDrumPattern& pattern = *Song().Patterns[0];
  pattern.SetTempo(500);  // 30 ms steps: each entry ends within half a second
  Song().InsertSequenceEntry(1, 0, 1);
  // Not looped, so playback runs through the sequence and ends by itself; nothing here calls Stop.
  Logic->PlaySong(false);
  // qWaitFor keeps the event loop running while it waits. Without the lock the rest of the test
  // would mean nothing, hence the ASSERT.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Logic->PlaybackLocked(); }, 5000));
  EXPECT_FALSE(Logic->EditingMode());
  // The unlock can only come from playback ending on its own, so this waits longer than the lock
  // did.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Logic->PlaybackLocked(); }, 10000));
  EXPECT_FALSE(Song().Playing);
  EXPECT_TRUE(Logic->EditingMode());
  ExpectCommands(false, true);
  // The move to the second entry reached the window on its own thread too.
  EXPECT_GE(View.SequenceMoves, 1);
}

TEST_F(PlaybackLockTest, UndoAndRedoAreRefusedWhilePlaying) {
  ToggleHit(2);
  // The bytes after the edit, to show that a refused undo leaves them untouched.
  const auto edited = SongBytes();
  Song().SetLooped(true);
  Logic->PlayPattern(false);
  // Delivers the posted start event, so playback is locked before UndoEdit is tried.
  QCoreApplication::processEvents();
  Logic->UndoEdit();
  EXPECT_EQ(SongBytes(), edited);
  Logic->Stop();
  // Delivers the stop event, which unlocks before undo is tried again.
  QCoreApplication::processEvents();
  Logic->UndoEdit();
  // Undo now works, and the redo that follows returns to exactly the edited bytes.
  EXPECT_NE(SongBytes(), edited);
  Logic->RedoEdit();
  EXPECT_EQ(SongBytes(), edited);
}

}  // namespace
