/*
 * Queues note-on and all-notes-off events for one MIDI channel in a fixed-size array, counting
 * each one it must refuse, and builds three-byte MIDI messages at given frames.
 */
#include "midi/MidiNoteScheduler.h"

// A channel outside 1..16 falls back to 10, and a note length below one frame becomes 1. Every
// OffAt entry starts at -1.
TMidiNoteScheduler::TMidiNoteScheduler(int channel, TFrame noteLength)
    : ChannelNumber(channel < 1 || channel > 16 ? 10 : channel),
      NoteLength(noteLength < 1 ? 1 : noteLength) {
  OffAt.fill(-1);
}

// When the array is full, the event is counted as dropped instead of overwriting another. Each
// stored event gets the next Order number, which records the order of adding.
bool TMidiNoteScheduler::Add(const TEvent& event) {
  if (Count == Capacity) {
    ++DroppedCount;
    return false;
  }
  TEvent& slot = Events[static_cast<std::size_t>(Count++)];
  slot = event;
  slot.Order = NextOrder++;
  return true;
}

bool TMidiNoteScheduler::AddNote(TFrame frame, int note, int velocity) {
  // Notes outside 0..NoteCount-1 and velocities outside 1..127 are refused and counted with the
  // drops.
  if (note < 0 || note >= NoteCount || velocity < 1 || velocity > 127) {
    ++DroppedCount;
    return false;
  }
  TEvent event;
  event.Frame = frame;
  event.Kind = TKind::NoteOn;
  event.Note = static_cast<std::uint8_t>(note);
  event.Velocity = static_cast<std::uint8_t>(velocity);
  return Add(event);
}

bool TMidiNoteScheduler::AddAllNotesOff(TFrame frame) {
  TEvent event;
  event.Frame = frame;
  event.Kind = TKind::AllOff;
  return Add(event);
}

TMidiMessage TMidiNoteScheduler::Message(TFrame frame, std::uint8_t status, std::uint8_t a,
                                         std::uint8_t b) const {
  TMidiMessage message;
  message.Frame = frame;
  message.Bytes = {status, a, b};
  message.Size = 3;
  return message;
}
