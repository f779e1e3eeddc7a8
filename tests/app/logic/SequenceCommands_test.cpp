// Sequence entry commands refuse what the song refuses (bad places, patterns that do not exist,
// anything while playback runs) and then leave the sequence and the undo history alone.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "LogicFixture.h"
#include "app/logic/AddSequenceEntryCommand.h"
#include "app/logic/DeleteSequenceEntryCommand.h"
#include "app/logic/EditSequenceEntryCommand.h"
#include "app/logic/MoveSequenceEntryCommand.h"
#include "model/Song.h"

using namespace logic_test;

namespace {

class SequenceCommandsTest : public TLogicTest {
 protected:
  // Only the first SequenceLength entries are compared; slots past the length are ignored.
  std::vector<SequenceEntry> Entries() {
    return {Song().Sequence.begin(), Song().Sequence.begin() + Song().SequenceLength};
  }
};

TEST_F(SequenceCommandsTest, RefusedEditsChangeNothingAndLeaveNoUndoStep) {
  // Patterns 0 and 1; the sequence 0, 1, 0 resuming from entry 2.
  ASSERT_EQ(Logic->AppendPattern(), 1);
  Song().InsertSequenceEntry(2, 0, 3);
  Song().SetSequencePosition(2);
  // Keeps the setup out of the undo history, so the stack starts empty and any pushed step would
  // show in the count.
  Logic->SongChangedOutsideUndo();
  TMainFormLogic& logic = *Logic;
  using TAdd = TAddSequenceEntryCommand;
  using TDelete = TDeleteSequenceEntryCommand;
  using TMove = TMoveSequenceEntryCommand;
  using TEdit = TEditSequenceEntryCommand;
  struct TCase {
    const char* Name;
    bool WhilePlaying;
    // A factory, so each command is built only after that case's playback, if any, has started.
    std::function<TSongCommand*()> Make;
  };
  // With three entries, index 3 is one past the last, and pattern 2 does not exist since only 0
  // and 1 do. {0, 3} matches entry 2 as inserted above, so that edit would change nothing.
  const TCase cases[] = {
      {"add of no pattern", false,
       [&] {
         return new TAdd(logic, 1, {2, 1});
       }},
      {"add past the end", false,
       [&] {
         return new TAdd(logic, 4, {0, 1});
       }},
      {"delete past the end", false, [&] { return new TDelete(logic, 3); }},
      {"move onto itself", false, [&] { return new TMove(logic, 1, 1); }},
      {"move past the end", false, [&] { return new TMove(logic, 0, 3); }},
      {"edit to no pattern", false,
       [&] {
         return new TEdit(logic, 1, {-1, 1});
       }},
      {"edit to zero repeats", false,
       [&] {
         return new TEdit(logic, 1, {0, 0});
       }},
      {"edit past the end", false,
       [&] {
         return new TEdit(logic, 3, {0, 1});
       }},
      {"edit to what it is", false,
       [&] {
         return new TEdit(logic, 2, {0, 3});
       }},
      {"add while playing", true,
       [&] {
         return new TAdd(logic, 0, {1, 1});
       }},
      {"delete while playing", true, [&] { return new TDelete(logic, 0); }},
      {"move while playing", true, [&] { return new TMove(logic, 0, 2); }},
      {"edit while playing", true,
       [&] {
         return new TEdit(logic, 0, {1, 5});
       }},
  };
  const std::vector<SequenceEntry> entries = Entries();
  for (const TCase& c : cases) {
    // Looped, so playback is still running when the command is pushed.
    if (c.WhilePlaying) {
      Song().SetLooped(true);
      Logic->PlayPattern(false);
      ASSERT_TRUE(Song().Playing) << c.Name;
    }
    Logic->Push(c.Make());
    EXPECT_EQ(Entries(), entries) << c.Name;
    EXPECT_EQ(Song().SequencePosition, 2) << c.Name;
    EXPECT_EQ(Logic->UndoStack().count(), 0) << c.Name;
    // Runs after every case, playing or not, and delivers the posted stop event, so the next case
    // starts unlocked.
    Logic->Stop();
    QCoreApplication::processEvents();
  }
}

}  // namespace
