// Writes a few small song files into a folder, as seeds for the song file fuzzer. They come
// from the writer itself, so they follow the format as it is now.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/Song.h"
#include "model/SongFile.h"

namespace {

void Write(const std::filesystem::path& folder, const std::string& name, const TSong& song) {
  const std::vector<std::uint8_t> bytes = TSongFile::ToBytes(song);
  std::ofstream(folder / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make_song_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);

  TSong song;
  Write(folder, "empty.rx", song);

  song.AddPattern();
  song.InsertSequenceEntry(0, 0, 1);
  Write(folder, "one-pattern.rx", song);

  song.Folder = "/songs/";
  song.Name = "Caf\xC3\xA9 \xE2\x82\xAC";  // UTF-8: becomes Windows-1252 in the file
  song.AddInstrument();
  song.AddInstrument();
  TDrumInstrument& kick = *song.Instruments[0];
  kick.Name = "Kick";
  // Only the file names matter to the writer; nothing is loaded.
  kick.Samples[0].FileName = "/songs/kit/kick.wav";
  kick.Samples[3].FileName = "/samples/Kick soft.wav";
  kick.PickRandom = false;
  kick.SetVolume(70);
  kick.Color = 0x00FF8000;
  kick.SetMIDINote(36);
  TDrumPattern& pattern = *song.Patterns[0];
  pattern.AddTrack(0);
  pattern.AddTrack(1);
  pattern.Tracks[0]->Instrument = &kick;
  pattern.SetTrackSingleHit(0, 0, 127);
  pattern.SetTrackTuplet(0, 2, 3, 3, {100, 90, 80, 0, 0, 0, 0, 0, 0});
  pattern.SetTrackTuplet(1, 8, 9, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  song.AddPattern();
  TDrumPattern& odd = *song.Patterns[1];
  odd.SetTempo(7);
  odd.SetBeats(3);
  odd.SetBeatType(8);
  odd.SetStepsPerBeat(3);
  odd.AddTrack(0);
  odd.SetTrackTuplet(0, 7, 2, 2, {64, 32, 0, 0, 0, 0, 0, 0, 0});
  song.InsertSequenceEntry(1, 1, 3);
  song.InsertSequenceEntry(2, 0, 2);
  Write(folder, "full.rx", song);
  return 0;
}
