/*
 * Place edits the pattern in place while it may be playing. On its first touch of each tuplet or
 * hit head, it stores that cell's prior state in Cells, and it records every track it appends in
 * AddedTracks. Finish then copies the current state of those cells as After. Revert writes each
 * cell's Before and removes the added tracks. Reapply adds the tracks again and writes each cell's
 * After. Finish must run before Reapply, or Reapply writes empty cells.
 */
#include "model/RecordPass.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/Song.h"

namespace {

// An index with no pattern gives null, so every method does nothing when the pattern has since
// gone.
TDrumPattern* PatternOf(const TSong& song, int index) {
  return index >= 0 && index < song.PatternCount() ? song.Patterns[index] : nullptr;
}

// The step is cleared first so that an empty optional leaves the step empty.
void Put(TDrumTrack& track, int step, const std::optional<TDrumHit>& hit) {
  track.ClearStep(step);
  if (hit) track.SetHit(step, *hit);
}

}  // namespace

TRecordPass::TResult TRecordPass::Place(TSong& song, const TDrumInstrument& instrument, int step,
                                        double offset, int velocity) {
  TDrumPattern* pattern = PatternOf(song, PatternIndex);
  if (!pattern || step < 0 || step >= pattern->StepCount() || velocity < 1 ||
      velocity > TDrumHit::MaxVelocity) {
    return TResult::Refused;
  }
  TResult result = TResult::Placed;
  int track = -1;
  // The note goes to the first track in the pattern that holds the instrument.
  for (int t = 0; t < pattern->TrackCount && track < 0; ++t) {
    if (pattern->Tracks[t]->Instrument == &instrument) track = t;
  }
  if (track < 0) {
    int instrumentIndex = -1;
    for (int i = 0; i < song.Instruments.Count() && instrumentIndex < 0; ++i) {
      if (song.Instruments[i] == &instrument) instrumentIndex = i;
    }
    // An instrument that is not in the song's list cannot be stored by index, so the note is
    // refused.
    if (instrumentIndex < 0) return TResult::Refused;
    track = pattern->AppendTrackWhilePlaying(song.Instruments[instrumentIndex]);
    if (track < 0) return TResult::NoFreeTrack;
    AddedTracks.emplace_back(track, instrumentIndex);
    result = TResult::AddedTrack;
  }

  TDrumTrack& row = *pattern->Tracks[track];
  // The step clock reads this track's hits on its own thread: every change below is made under
  // the track's hit lock, in place where a hit exists, so a sounding tuplet plays on unbroken.
  auto lock = row.LockHits();
  const TDrumHit* there = row.Hits[step].get();
  // A step inside a tuplet is mapped to the tuplet's head, so every note on that tuplet shares one
  // cell.
  const int head = there && there->TupletStart >= 0 ? there->TupletStart : step;
  TDrumHit* hit = row.Hits[head].get();
  const auto key = std::make_pair(track, head);
  // Only the first note on a cell stores Before, so Revert reaches the state from before the pass
  // however many notes hit the cell.
  if (!Cells.contains(key)) {
    Cells[key].Before = hit ? std::optional<TDrumHit>(*hit) : std::nullopt;
  }
  if (hit && hit->IsTuplet()) {
    // Sub-hit i sounds i x PatternLength / NumHits steps after the head.
    const double at = (step + offset - head) * hit->NumHits / hit->PatternLength;
    // The clamp keeps a note heard past the tuplet's last sub-hit on that last sub-hit.
    const int index = std::clamp(static_cast<int>(std::lround(at)), 0, hit->NumHits - 1);
    hit->Velocities[static_cast<std::size_t>(index)] = velocity;
  } else if (hit) {
    hit->Velocities[0] = velocity;
  } else {
    auto single = std::make_unique<TDrumHit>();
    single->Velocities[0] = velocity;
    row.Hits[step] = std::move(single);
  }
  ++NoteCount;
  return result;
}

void TRecordPass::Finish(const TSong& song) {
  TDrumPattern* pattern = PatternOf(song, PatternIndex);
  if (!pattern) return;
  for (auto& [key, cell] : Cells) {
    // A cell whose track no longer exists is skipped.
    if (key.first >= pattern->TrackCount) continue;
    TDrumTrack& row = *pattern->Tracks[key.first];
    auto lock = row.LockHits();
    const TDrumHit* hit = row.Hits[key.second].get();
    cell.After = hit ? std::optional<TDrumHit>(*hit) : std::nullopt;
  }
}

void TRecordPass::Revert(TSong& song) const {
  TDrumPattern* pattern = PatternOf(song, PatternIndex);
  if (!pattern) return;
  for (const auto& [key, cell] : Cells) {
    if (key.first < pattern->TrackCount) Put(*pattern->Tracks[key.first], key.second, cell.Before);
  }
  // Tracks are deleted newest first so that earlier indices stay valid: with tracks added at 5 and
  // then 6, track 6 goes before track 5.
  for (auto added = AddedTracks.rbegin(); added != AddedTracks.rend(); ++added) {
    pattern->DeleteTrack(added->first);
  }
}

void TRecordPass::Reapply(TSong& song) const {
  TDrumPattern* pattern = PatternOf(song, PatternIndex);
  if (!pattern) return;
  for (const auto& [track, instrument] : AddedTracks) {
    const int before = pattern->TrackCount;
    pattern->AddTrack(track);
    // When AddTrack adds nothing, TrackCount stays the same and the instrument is not assigned.
    if (pattern->TrackCount == before || instrument >= song.Instruments.Count()) continue;
    pattern->Tracks[track]->Instrument = song.Instruments[instrument];
  }
  for (const auto& [key, cell] : Cells) {
    if (key.first < pattern->TrackCount) Put(*pattern->Tracks[key.first], key.second, cell.After);
  }
}
