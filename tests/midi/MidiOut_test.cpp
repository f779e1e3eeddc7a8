// The process-wide MIDI output with a port of the test's making: All Notes Off goes out once
// per stop, and a destination that went away is reported once each time.
#include "midi/MidiOut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TSent {
  std::vector<std::string> Messages;
  std::atomic<int> Disappearances{0};
};

class TRecordingPort final : public TMidiOutputPort {
 public:
  explicit TRecordingPort(TSent& sent) : Sent(sent) {}
  bool NoteOn(TClockTime, int note, int) override {
    Sent.Messages.push_back("note " + std::to_string(note));
    return true;
  }
  bool AllNotesOff(TClockTime) override {
    Sent.Messages.push_back("all off");
    return true;
  }
  bool Flush(std::chrono::milliseconds) override { return true; }
  std::string Destination() const override { return "module:in"; }
  int Lost() const override { return 0; }
  int Disappearances() const override { return Sent.Disappearances.load(); }

 private:
  TSent& Sent;
};

TEST(MidiOutTest, EachStopSendsAllNotesOffOnce) {
  TSent sent;
  TMidiOut& out = TMidiOut::Instance();
  out.Attach(std::make_unique<TRecordingPort>(sent));
  const TClockTime t = TClock::now();
  using std::chrono::milliseconds;
  // A stop, then the output closing after the last hits rang out (the command line's end).
  out.Hit(36, 100, t);
  out.AllNotesOff(t + milliseconds(10));
  out.AllNotesOff(t + milliseconds(10));
  out.AllNotesOff(t + milliseconds(110));
  // Played again: the next stop ends the new notes.
  out.Hit(38, 100, t + milliseconds(200));
  out.AllNotesOff(t + milliseconds(300));
  // A note queued beyond the stop's moment still gets one after it, when the output closes.
  out.Hit(40, 100, t + milliseconds(500));
  out.AllNotesOff(t + milliseconds(400));
  out.Close();
  EXPECT_EQ(sent.Messages, (std::vector<std::string>{"note 36", "all off", "note 38", "all off",
                                                     "note 40", "all off", "all off"}));
}

TEST(MidiOutTest, ADestinationThatWentAwayIsReportedOnceEachTime) {
  TSent sent;
  TMidiOut& out = TMidiOut::Instance();
  out.Attach(std::make_unique<TRecordingPort>(sent));
  EXPECT_EQ(out.TakeWarning(), "");
  sent.Disappearances = 1;
  EXPECT_EQ(out.TakeWarning(),
            "MIDI output port \"module:in\" has gone; its notes are lost until it comes back");
  EXPECT_EQ(out.TakeWarning(), "");
  sent.Disappearances = 2;
  EXPECT_NE(out.TakeWarning(), "");
  EXPECT_EQ(out.TakeWarning(), "");
  out.Close();
  EXPECT_EQ(out.TakeWarning(), "");
}

}  // namespace
