/*
 * Pumps the Qt event loop until a condition holds, writes the click sample at 44100 Hz, and builds
 * a kick song around it for the dialog tests.
 */
#include "DialogsFixture.h"

#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "ClickSample.h"
#include "model/Song.h"

namespace dialogs_test {

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    // Events are handled on the calling thread, so queued UI work, such as a prompt asked from a
    // worker, runs while the test waits; the 1 ms sleep keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

void WriteClick(const std::string& path, int frames) {
  WriteClickSample(path, 44100, frames);
}

void MakeKickSong(TSong& song, const std::string& sampleFile, int repeats) {
  song.AddInstrument();
  TDrumInstrument& kick = *song.Instruments.Last();
  kick.Name = "Kick";
  kick.PickRandom = true;
  ASSERT_EQ(kick.LoadSample(0, sampleFile), 0) << sampleFile;
  song.AddPattern();
  TDrumPattern& pattern = *song.Patterns.Last();
  pattern.SetTempo(120);
  pattern.SetBeatType(16);
  pattern.SetBeats(4);
  pattern.SetStepsPerBeat(4);
  pattern.AddTrack(0);
  pattern.Tracks[0]->Instrument = song.Instruments[0];
  // With 4 steps per beat, steps 0, 4, 8 and 12 are the starts of the four beats.
  for (int step = 0; step < 16; step += 4) pattern.SetTrackSingleHit(0, step, 127);
  for (int i = 0; i < repeats; ++i) song.InsertSequenceEntry(i, 0, 1);
}

}  // namespace dialogs_test
