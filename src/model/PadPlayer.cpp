/*
 * Gives MIDI pads their instruments without touching the song during a hit. Update builds a new
 * kit of copied instruments and swaps it in under Mutex. Play takes a shared reference to the
 * current kit under the same lock and plays from it after releasing the lock. A kit that Play
 * still holds therefore outlives any Update that replaces it.
 */
#include "model/PadPlayer.h"

#include "audio/DrumInstrument.h"
#include "engine/AudioEngine.h"
#include "model/Song.h"

TPadPlayer::TPadPlayer() = default;
TPadPlayer::~TPadPlayer() = default;

void TPadPlayer::Update(const TSong& song) {
  auto kit = std::make_shared<TKit>();
  for (int i = 0; i < song.Instruments.Count(); ++i) {
    const TDrumInstrument& instrument = *song.Instruments[i];
    const int note = instrument.MIDINote;
    // When two instruments use note 36, the one with the lower index takes it, because the later
    // one finds ByNote already filled.
    if (note < 1 || note > 127 || kit->ByNote[static_cast<std::size_t>(note)]) continue;
    auto copy = std::make_unique<TDrumInstrument>();
    copy->Assign(instrument);
    // Moving the unique_ptr into Instruments leaves the object where it is, so this pointer stays
    // valid for the kit's life.
    kit->ByNote[static_cast<std::size_t>(note)] = copy.get();
    kit->Instruments.push_back(std::move(copy));
  }
  // The replaced kit is released when old leaves scope at the end of the method.
  std::shared_ptr<const TKit> old;
  {
    std::lock_guard lock(Mutex);
    old = std::move(Kit);
    Kit = std::move(kit);
  }
  // The old copies (and samples only they still held) go here, outside the lock.
}

bool TPadPlayer::Play(const TMidiNoteIn& note) const {
  if (note.Note < 1 || note.Note > 127) return false;
  std::shared_ptr<const TKit> kit;
  {
    std::lock_guard lock(Mutex);
    kit = Kit;
  }
  const TDrumInstrument* instrument =
      kit ? kit->ByNote[static_cast<std::size_t>(note.Note)] : nullptr;
  if (!instrument) return false;
  std::optional<TFrame> frame;
  // The note is timed one server cycle after its frame only when the engine maps that frame;
  // otherwise it plays at the next block.
  if (note.Frame && note.CycleFrames > 0)
    frame = TAudioEngine::Instance().FrameAtJackFrame(*note.Frame + note.CycleFrames);
  if (frame) {
    instrument->PlayHitAtFrame(note.Velocity, *frame);
  } else {
    instrument->PlayHit(note.Velocity);
  }
  return true;
}
