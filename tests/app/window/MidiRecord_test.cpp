// The Record toggle of the transport bar: offered with "Record from MIDI input" only; a pass
// started from silence plays the current pattern looped, notes from the MIDI input's path land
// on their heard steps (a new track for an instrument without one), and Stop leaves the whole
// pass as one undo step.
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include "MainFormFixture.h"
#include "app/grid/PatternGrid.h"
#include "app/logic/LiveRecording.h"
#include "app/logic/MainFormLogic.h"
#include "app/panels/PatternPanel.h"
#include "engine/AudioEngine.h"
#include "model/Song.h"
#include "settings/Settings.h"

namespace {

using MidiRecord = MainFormFixture;

TEST_F(MidiRecord, APassFromTheInputIsPlacedAndUndoneAsOneStep) {
  TRX_MainForm& window = Open();
  // Joined at once, no bar counted in.
  Settings.CountIn = false;
  ASSERT_FALSE(Settings.MidiRecord);
  QAction& record = ActionOf("RecordMidi");
  EXPECT_FALSE(record.isEnabled());
  EXPECT_TRUE(record.toolTip().contains("Record from MIDI input"))
      << record.toolTip().toStdString();
  Settings.MidiRecord = true;
  window.ApplyOptions();
  EXPECT_TRUE(record.isEnabled());

  TSong& song = window.Song();
  for (const int note : {36, 38}) {
    song.AddInstrument();
    song.Instruments.Last()->SetMIDINote(note);
  }
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.Tracks[0]->Instrument = song.Instruments[0];
  window.Logic().SongChangedOutsideUndo();
  window.SelectPattern(0);
  const int undoSteps = window.Logic().UndoStack().count();

  Press(Qt::CTRL | Qt::Key_R);
  EXPECT_TRUE(record.isChecked());
  EXPECT_TRUE(song.Playing);
  EXPECT_TRUE(ActionOf("PlayLooped").isChecked());
  const TLiveRecorder& recorder = window.LiveRecording().Recorder();
  QTRY_VERIFY(recorder.Line().has_value());
  const TLiveRecorder::TLine line = *recorder.Line();

  // Each note arrives as the MIDI input delivers it: heard at a step (give or take a little),
  // that step's output latency after it was due.
  auto arrive = [&](int note, int velocity, double step) {
    const TClockTime due =
        line.Due + std::chrono::duration_cast<TClock::duration>((step - line.Step) * line.Period);
    TMidiNoteIn in;
    in.Note = note;
    in.Velocity = velocity;
    in.Arrived = TAudioEngine::Instance().OutputTime(due);
    window.MidiNoteArrived(in);
  };
  arrive(36, 100, 2.2);
  arrive(36, 90, 8.0 + 16);  // a pass later
  arrive(38, 70, 15.6);      // last half-step: step 0; no track yet: one is added
  arrive(40, 60, 4.0);       // no instrument has note 40
  EXPECT_EQ(window.statusBar()->currentMessage(), "No instrument on note 40");
  ASSERT_EQ(pattern.TrackCount, 2);
  // The grid shows the added track at once (a beat scale row and one row per track).
  EXPECT_EQ(window.PatternPanel().PatternGrid()->Geometry().RowCount(), 3);

  ActionOf("Stop").trigger();
  QTRY_VERIFY(!record.isChecked());
  EXPECT_FALSE(window.LiveRecording().Recording());
  ASSERT_EQ(window.Logic().UndoStack().count(), undoSteps + 1);

  auto hits = [&] {
    std::string text;
    for (int t = 0; t < pattern.TrackCount; ++t) {
      for (int s = 0; s < pattern.StepCount(); ++s) {
        const TDrumHit* hit = pattern.Tracks[t]->Hits[s].get();
        if (hit)
          text += std::to_string(t) + ":" + std::to_string(s) + "=" +
                  std::to_string(hit->Velocities[0]) + " ";
      }
    }
    return text;
  };
  EXPECT_EQ(hits(), "0:2=100 0:8=90 1:0=70 ");

  ActionOf("Undo").trigger();
  EXPECT_EQ(pattern.TrackCount, 1);
  EXPECT_EQ(hits(), "");
  ActionOf("Redo").trigger();
  EXPECT_EQ(hits(), "0:2=100 0:8=90 1:0=70 ");
  EXPECT_EQ(pattern.Tracks[1]->Instrument, song.Instruments[1]);
}

}  // namespace
