#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/AudioTypes.h"
#include "midi/MidiMessage.h"

// Turns timed hits into the MIDI messages of one channel, in frame order, block by block: the
// part of a MIDI output that runs in the port's real-time callback.
//
// Every note-on gets its note-off `noteLength` frames later, or just before the same note
// strikes again, whichever comes first: no note ever hangs, and a module never sees a second
// note-on of a note that still sounds. An "all notes off" at a frame ends every sounding note
// there and sends the channel's All Notes Off controller.
//
// Fixed capacity, no allocation, no lock: AddNote, AddAllNotesOff and Emit are meant for the one
// thread that owns the object (the port's callback).
class TMidiNoteScheduler {
 public:
  static constexpr int Capacity = 1024;  // events waiting for their frame
  static constexpr int NoteCount = 128;

  // `channel` 1..16.
  TMidiNoteScheduler(int channel, TFrame noteLength);

  // False (and counted in Dropped) when the queue is full or the note or velocity is out of
  // range (note 0..127, velocity 1..127).
  bool AddNote(TFrame frame, int note, int velocity);
  bool AddAllNotesOff(TFrame frame);

  // Hands `send` every message due before `end`, in frame order; one due before `start` (it
  // came too late for its own frame) goes out at `start`. Note-offs come before note-ons at the
  // same frame.
  template <typename TSend>
  void Emit(TFrame start, TFrame end, TSend&& send);

  int Channel() const { return ChannelNumber; }
  int Dropped() const { return DroppedCount; }
  int Waiting() const { return Count; }
  bool Sounding(int note) const { return note >= 0 && note < NoteCount && OffAt[note] >= 0; }

 private:
  enum class TKind : std::uint8_t { NoteOn, AllOff };
  struct TEvent {
    TFrame Frame = 0;
    std::uint64_t Order = 0;  // arrival, for events at one frame
    TKind Kind = TKind::NoteOn;
    std::uint8_t Note = 0;
    std::uint8_t Velocity = 0;
  };

  bool Add(const TEvent& event);
  TMidiMessage Message(TFrame frame, std::uint8_t status, std::uint8_t a, std::uint8_t b) const;

  const int ChannelNumber;
  const TFrame NoteLength;
  std::array<TEvent, Capacity> Events{};
  int Count = 0;
  std::uint64_t NextOrder = 0;
  int DroppedCount = 0;
  // Frame of each sounding note's note-off; -1 when the note is silent.
  std::array<TFrame, NoteCount> OffAt{};
};

template <typename TSend>
void TMidiNoteScheduler::Emit(TFrame start, TFrame end, TSend&& send) {
  const std::uint8_t channelBits = static_cast<std::uint8_t>(ChannelNumber - 1);
  for (;;) {
    int next = -1;
    for (int i = 0; i < Count; ++i) {
      const TEvent& e = Events[static_cast<std::size_t>(i)];
      if (e.Frame >= end) continue;
      const TEvent* best = next < 0 ? nullptr : &Events[static_cast<std::size_t>(next)];
      if (!best || e.Frame < best->Frame || (e.Frame == best->Frame && e.Order < best->Order))
        next = i;
    }
    int off = -1;
    for (int note = 0; note < NoteCount; ++note) {
      const TFrame at = OffAt[static_cast<std::size_t>(note)];
      if (at >= 0 && at < end && (off < 0 || at < OffAt[static_cast<std::size_t>(off)])) off = note;
    }
    if (next < 0 && off < 0) return;
    if (off >= 0 && (next < 0 || OffAt[static_cast<std::size_t>(off)] <=
                                     Events[static_cast<std::size_t>(next)].Frame)) {
      const TFrame at = std::max(OffAt[static_cast<std::size_t>(off)], start);
      OffAt[static_cast<std::size_t>(off)] = -1;
      send(Message(at, 0x80 | channelBits, static_cast<std::uint8_t>(off), 0));
      continue;
    }
    const TEvent event = Events[static_cast<std::size_t>(next)];
    Events[static_cast<std::size_t>(next)] = Events[static_cast<std::size_t>(Count - 1)];
    --Count;
    const TFrame at = std::max(event.Frame, start);
    if (event.Kind == TKind::AllOff) {
      for (int note = 0; note < NoteCount; ++note) {
        if (OffAt[static_cast<std::size_t>(note)] < 0) continue;
        OffAt[static_cast<std::size_t>(note)] = -1;
        send(Message(at, 0x80 | channelBits, static_cast<std::uint8_t>(note), 0));
      }
      send(Message(at, 0xB0 | channelBits, 123, 0));
      continue;
    }
    TFrame& noteOff = OffAt[event.Note];
    if (noteOff >= 0) send(Message(at, 0x80 | channelBits, event.Note, 0));
    send(Message(at, 0x90 | channelBits, event.Note, event.Velocity));
    noteOff = at + NoteLength;
  }
}
