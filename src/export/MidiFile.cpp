/*
 * Builds a type-1 MIDI file in memory. Add stamps each event with its tick, an order rank and a
 * running sequence number, and keeps up to seven bytes inline, with any text held in the shared
 * Texts list by index. Bytes writes the header, then sorts each track by tick, rank and sequence.
 * It writes every event with its delta time, followed by its text length and bytes if it has text.
 * Each track closes with an end-of-track event at End, or at its last event when that is later.
 */
#include "export/MidiFile.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Variable-length quantity, most significant group first, each group but the last flagged with
// 0x80; at most four groups, so bits above 28 are dropped. Example: 200 splits into 0x48 and 0x01
// and is written 0x81 0x48.
void PutVariable(std::vector<std::uint8_t>& out, std::uint32_t value) {
  std::uint8_t bytes[4];
  int count = 0;
  do {
    bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0 && count < 4);
  while (count > 1) out.push_back(static_cast<std::uint8_t>(bytes[--count] | 0x80));
  out.push_back(bytes[0]);
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A gap longer than one delta can say is bridged with empty text events.
void PutDelta(std::vector<std::uint8_t>& out, std::int64_t delta) {
  // Each bridging step writes the largest delta, then an empty text meta event (FF 01 00), until
  // the rest fits in one delta.
  while (delta > TMidiFile::MaxDelta) {
    PutVariable(out, static_cast<std::uint32_t>(TMidiFile::MaxDelta));
    out.insert(out.end(), {0xFF, 0x01, 0x00});
    delta -= TMidiFile::MaxDelta;
  }
  PutVariable(out, static_cast<std::uint32_t>(delta));
}

}  // namespace

TMidiFile::TMidiFile(int ticksPerQuarter) : Division(ticksPerQuarter) {
  if (ticksPerQuarter < 1 || ticksPerQuarter > 0x7FFF)
    throw std::invalid_argument("ticks per quarter out of range");
}

int TMidiFile::AddTrack() {
  Tracks.emplace_back();
  return TrackCount() - 1;
}

void TMidiFile::AddTrackName(int track, const std::string& name) {
  Texts.push_back(name);
  Add(track, 0, Meta, {0xFF, 0x03}, static_cast<std::int32_t>(Texts.size() - 1));
}

void TMidiFile::AddSequencerSpecific(int track, std::int64_t tick,
                                     const std::vector<std::uint8_t>& data) {
  Texts.emplace_back(data.begin(), data.end());
  Add(track, tick, Meta, {0xFF, 0x7F}, static_cast<std::int32_t>(Texts.size() - 1));
}

void TMidiFile::AddTempo(int track, std::int64_t tick, std::uint32_t microsecondsPerQuarter) {
  // The tempo field holds three bytes, so the value is clamped to 1..0xFFFFFF.
  const std::uint32_t value = std::clamp<std::uint32_t>(microsecondsPerQuarter, 1, 0xFFFFFF);
  Add(track, tick, Meta,
      {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(value >> 16),
       static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

void TMidiFile::AddTimeSignature(int track, std::int64_t tick, int numerator,
                                 int denominatorPower) {
  // 24 MIDI clocks per click (a quarter), eight 32nds per quarter.
  Add(track, tick, Meta,
      {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator),
       static_cast<std::uint8_t>(denominatorPower), 24, 8});
}

void TMidiFile::AddNote(int track, std::int64_t tick, std::int64_t offTick, int channel, int key,
                        int velocity) {
  // Channel and key are masked to 4 and 7 bits, so out-of-range values wrap rather than fail:
  // channel 16 becomes 0.
  const auto status = static_cast<std::uint8_t>(channel & 0x0F);
  const auto note = static_cast<std::uint8_t>(key & 0x7F);
  Add(track, tick, NoteOn,
      {static_cast<std::uint8_t>(0x90 | status), note, static_cast<std::uint8_t>(velocity & 0x7F)});
  // The NoteOff rank sorts this ahead of a note-on of the same key at its tick.
  Add(track, offTick, NoteOff, {static_cast<std::uint8_t>(0x80 | status), note, 0});
}

void TMidiFile::Add(int track, std::int64_t tick, TOrder order,
                    std::initializer_list<std::uint8_t> data, std::int32_t text) {
  // Added counts every event in the file, so Sequence keeps the order of adding among events with
  // equal tick and rank.
  TEvent event{
      tick, Added++, static_cast<std::uint8_t>(order), static_cast<std::uint8_t>(data.size()),
      {},   text};
  std::copy(data.begin(), data.end(), event.Data);
  // at() throws std::out_of_range for an index AddTrack never returned.
  Tracks.at(static_cast<std::size_t>(track)).push_back(event);
}

std::vector<std::uint8_t> TMidiFile::Bytes() const {
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  PutBigEndian(out, static_cast<std::uint32_t>(Tracks.size()), 2);
  PutBigEndian(out, static_cast<std::uint32_t>(Division), 2);

  for (const std::vector<TEvent>& events : Tracks) {
    // Pointers are sorted instead of the events, so the stored tracks stay unchanged and Bytes can
    // be const.
    std::vector<const TEvent*> sorted;
    sorted.reserve(events.size());
    for (const TEvent& event : events) sorted.push_back(&event);
    std::sort(sorted.begin(), sorted.end(), [](const TEvent* a, const TEvent* b) {
      if (a->Tick != b->Tick) return a->Tick < b->Tick;
      if (a->Order != b->Order) return a->Order < b->Order;
      return a->Sequence < b->Sequence;
    });
    std::vector<std::uint8_t> chunk;
    std::int64_t now = 0;
    for (const TEvent* event : sorted) {
      PutDelta(chunk, event->Tick - now);
      now = event->Tick;
      chunk.insert(chunk.end(), event->Data, event->Data + event->Size);
      if (event->Text >= 0) {
        const std::string& text = Texts[static_cast<std::size_t>(event->Text)];
        PutVariable(chunk, static_cast<std::uint32_t>(text.size()));
        chunk.insert(chunk.end(), text.begin(), text.end());
      }
    }
    // The delta is 0 when the last event lies past End.
    PutDelta(chunk, std::max<std::int64_t>(0, End - now));
    chunk.insert(chunk.end(), {0xFF, 0x2F, 0x00});
    // One oversized chunk makes the whole result empty, not only that track.
    if (chunk.size() > 0xFFFFFFFFu) return {};
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(out, static_cast<std::uint32_t>(chunk.size()), 4);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}
