// Writes seeds for the MIDI file fuzzer into the folder given: generated grooves of every feel
// and file shape, and a song with tuplets as our own MIDI export writes it (with its layouts).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "GrooveCorpusFixture.h"
#include "export/MidiExporter.h"
#include "model/Song.h"

namespace {

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<import_test::TCorpusGroove> corpus = import_test::GrooveCorpus();
  // Every seventh groove: each feel, tempo, division and file shape appears.
  for (std::size_t i = 0; i < corpus.size(); i += 7)
    Write(folder + "/" + corpus[i].Name + ".mid", corpus[i].Bytes);

  TSong song;
  for (int key : {36, 38, 42}) {
    song.AddInstrument();
    song.Instruments.Last()->SetMIDINote(key);
  }
  const int metres[][3] = {{4, 4, 16}, {7, 2, 8}, {3, 3, 16}};
  for (int p = 0; p < 3; ++p) {
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns.Last();
    pattern.SetBeatType(metres[p][2]);
    pattern.SetBeats(metres[p][0]);
    pattern.SetStepsPerBeat(metres[p][1]);
    for (int t = 0; t < 3; ++t) {
      pattern.AddTrack(t);
      pattern.Tracks[static_cast<std::size_t>(t)]->Instrument = song.Instruments[t];
      pattern.SetTrackSingleHit(t, t, 100);
      pattern.SetTrackTuplet(t, t + 1, 3 + t + p, 1 + p, {90, 80, 70, 60, 50, 40, 30, 20, 10});
    }
    song.InsertSequenceEntry(p, p, 1 + p);
  }
  TMidiExporter exporter(song);
  std::vector<std::uint8_t> bytes;
  if (!exporter.Build({}, bytes)) {
    std::fprintf(stderr, "%s\n", exporter.Error().c_str());
    return 1;
  }
  Write(folder + "/exported-song.mid", bytes);
  return 0;
}
