#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// A Standard MIDI File of type 1, built in memory: tracks of timed events, written with their
// delta times once complete. Events at the same tick keep a fixed order (meta events, then
// note-offs, then note-ons), so a note that ends where the same note starts again is not cut.
class TMidiFile {
 public:
  // The largest delta time a file can hold (four bytes of seven bits).
  static constexpr std::int64_t MaxDelta = 0x0FFFFFFF;

  // `ticksPerQuarter` 1..32767 (the header's metrical division).
  explicit TMidiFile(int ticksPerQuarter);

  int TicksPerQuarter() const { return Division; }
  // Appends an empty track; returns its index.
  int AddTrack();
  int TrackCount() const { return static_cast<int>(Tracks.size()); }

  void AddTrackName(int track, const std::string& name);
  // Microseconds per quarter note, 1..0xFFFFFF.
  void AddTempo(int track, std::int64_t tick, std::uint32_t microsecondsPerQuarter);
  // numerator / 2^denominatorPower; a metronome click on every quarter.
  void AddTimeSignature(int track, std::int64_t tick, int numerator, int denominatorPower);
  // A sequencer-specific meta event: `data` starts with the manufacturer ID.
  void AddSequencerSpecific(int track, std::int64_t tick, const std::vector<std::uint8_t>& data);
  // A note-on at `tick` and its note-off at `offTick` (> tick). `channel` 0..15, `key` and
  // `velocity` 1..127.
  void AddNote(int track, std::int64_t tick, std::int64_t offTick, int channel, int key,
               int velocity);
  // Every track ends here, or after its last event when that is later.
  void SetEnd(std::int64_t tick) { End = tick; }

  // The whole file. Empty when a track would exceed the 4 GB a chunk length can say.
  std::vector<std::uint8_t> Bytes() const;

 private:
  enum TOrder : int { Meta = 0, NoteOff = 1, NoteOn = 2 };
  // Small and fixed-size, so that a million notes take tens of megabytes, not hundreds.
  struct TEvent {
    std::int64_t Tick;
    std::uint32_t Sequence;  // keeps events of one kind at one tick in the order added
    std::uint8_t Order;
    std::uint8_t Size;  // bytes used of Data
    std::uint8_t Data[7];
    std::int32_t Text = -1;  // index into Texts: its length and bytes follow Data
  };

  void Add(int track, std::int64_t tick, TOrder order, std::initializer_list<std::uint8_t> data,
           std::int32_t text = -1);

  int Division;
  std::int64_t End = 0;
  std::uint32_t Added = 0;
  std::vector<std::vector<TEvent>> Tracks;
  std::vector<std::string> Texts;
};
