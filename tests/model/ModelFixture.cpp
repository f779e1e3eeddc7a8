/*
 * Text helpers for the model tests. Layout draws a track with one character per step. Snapshot
 * writes every field of a track, pattern or song as text, so a test can compare strings taken
 * before and after an operation. CheckTrack, CheckPattern and CheckSong collect every broken
 * invariant into one string, empty when all hold; song checks call pattern checks, which call
 * track checks. Velocities builds a fixed-size velocity array from a short list.
 */
#include "ModelFixture.h"

#include <sstream>

namespace {

// Null prints "none", an instrument found in song prints its index, and any other instrument
// prints its address. With a song, the text therefore stays stable from run to run; without one,
// it only compares within a single run.
std::string InstrumentName(const TDrumInstrument* instrument, const TSong* song) {
  if (!instrument) return "none";
  // Streamed rather than "#" + std::to_string(index): at -O3 GCC 12 warns falsely (-Wrestrict)
  // about the inlined string insert that operator+ makes of it.
  std::ostringstream out;
  const int index = song ? song->Instruments.IndexOf(instrument) : -1;
  if (index >= 0) {
    out << "#" << index;
  } else {
    out << static_cast<const void*>(instrument);
  }
  return out.str();
}

}  // namespace

std::string Layout(const TDrumTrack& track) {
  std::string text;
  for (int s = 0; s < track.StepCount; ++s) {
    const TDrumHit* hit = track.Hits[s].get();
    // IsTuplet is tested first, so a head shows 'T'; a non-tuplet with TupletStart 0 or more shows
    // '-'; anything else shows 's'.
    text += !hit ? '.' : hit->IsTuplet() ? 'T' : hit->TupletStart >= 0 ? '-' : 's';
  }
  return text;
}

std::string Snapshot(const TDrumTrack& track, const TSong* song) {
  std::ostringstream out;
  out << "steps " << track.StepCount << " instrument " << InstrumentName(track.Instrument, song)
      << " tuplet " << track.TupletPlaying << track.TupletHitIndex << track.TupletStep << "\n";
  // Walks all MaxSteps slots rather than StepCount, so a hit left beyond the end still changes the
  // snapshot.
  for (int s = 0; s < TDrumTrack::MaxSteps; ++s) {
    const TDrumHit* hit = track.Hits[s].get();
    if (!hit) continue;
    out << "  " << s << ": " << hit->NumHits << "x" << hit->PatternLength << " from "
        << hit->TupletStart << " v";
    for (int v : hit->Velocities) out << " " << v;
    out << "\n";
  }
  return out.str();
}

std::string Snapshot(const TDrumPattern& pattern, const TSong* song) {
  std::ostringstream out;
  out << pattern.Name << " tracks " << pattern.TrackCount << " tempo " << pattern.Tempo << " "
      << pattern.Beats << "/" << pattern.BeatType << " x" << pattern.StepsPerBeat << " pos "
      << pattern.Position << " playing " << pattern.Playing << "\n";
  for (int t = 0; t < TDrumPattern::MaxTracks; ++t) {
    if (!pattern.Tracks[t]) continue;
    out << " track " << t << " " << Snapshot(*pattern.Tracks[t], song);
  }
  return out.str();
}

std::string Snapshot(const TSong& song) {
  std::ostringstream out;
  out << song.Name << " backups " << song.NumBackups << " looped " << song.Looped << " playing "
      << song.Playing << " position " << song.SequencePosition << " length " << song.SequenceLength
      << "\n";
  for (int i = 0; i < TSong::MaxSequenceLength; ++i) {
    const SequenceEntry& entry = song.Sequence[i];
    // Entries past SequenceLength are printed only when they differ from a default entry, so a
    // leftover entry shows up in the snapshot.
    if (i < song.SequenceLength || entry != SequenceEntry{}) {
      out << " entry " << i << ": " << entry.PatternIndex << " x" << entry.Repeats << "\n";
    }
  }
  for (int i = 0; i < song.InstrumentCount(); ++i) {
    out << " instrument " << i << " " << song.Instruments[i]->Name << "\n";
  }
  for (int i = 0; i < song.PatternCount(); ++i) {
    out << "pattern " << i << " " << Snapshot(*song.Patterns[i], &song);
  }
  return out.str();
}

std::string CheckTrack(const TDrumTrack& track) {
  std::ostringstream err;
  // Returns at once, because the loops below use StepCount as an index bound.
  if (track.StepCount < 0 || track.StepCount > TDrumTrack::MaxSteps) {
    err << "StepCount " << track.StepCount << " out of range; ";
    return err.str();
  }
  // Slots at or beyond StepCount must all be empty.
  for (int s = track.StepCount; s < TDrumTrack::MaxSteps; ++s) {
    if (track.Hits[s]) err << "slot " << s << " beyond StepCount is used; ";
  }
  // owner[s]: the head covering step s, or -1.
  int owner[TDrumTrack::MaxSteps];
  for (int& o : owner) o = -1;
  for (int s = 0; s < track.StepCount; ++s) {
    const TDrumHit* hit = track.Hits[s].get();
    if (!hit) continue;
    if (hit->IsTuplet()) {
      if (hit->TupletStart != -1) err << "head " << s << " has TupletStart; ";
      if (hit->NumHits < 2 || hit->NumHits > 9 || hit->PatternLength < 1 ||
          hit->PatternLength > 8) {
        err << "head " << s << " is " << hit->NumHits << "x" << hit->PatternLength << "; ";
      }
      if (s + hit->PatternLength > track.StepCount) err << "tuplet " << s << " runs past end; ";
      // Bounded by StepCount as well as the length, so a tuplet that runs past the end is reported
      // once at 485 and never read beyond the track.
      for (int i = 1; i < hit->PatternLength && s + i < track.StepCount; ++i) {
        const TDrumHit* c = track.Hits[s + i].get();
        if (!c || c->IsTuplet() || c->TupletStart != s) {
          err << "tuplet " << s << " lacks continuation " << s + i << "; ";
        }
        // The scan is ascending, so each head records its owner before its continuations are
        // visited. Example: a head on 2 over 4 steps sets owner[3..5] = 2. A continuation on 4
        // naming 2 passes; one on 6 naming 2 fails at 499.
        owner[s + i] = s;
      }
      // The k < 9 bound keeps the index inside the velocity array even when NumHits is already out
      // of range.
      for (int k = 0; k < hit->NumHits && k < 9; ++k) {
        if (hit->Velocities[k] < 0 || hit->Velocities[k] > 127) {
          err << "head " << s << " velocity " << k << " out of range; ";
        }
      }
    } else if (hit->TupletStart >= 0) {
      if (owner[s] != hit->TupletStart) err << "continuation " << s << " has no head; ";
      if (hit->NumHits != 1 || hit->PatternLength != 1) {
        err << "continuation " << s << " is not plain; ";
      }
    } else if (hit->TupletStart != -1 || hit->Velocities[0] < 1 || hit->Velocities[0] > 127) {
      err << "single hit " << s << " is malformed; ";
    }
  }
  return err.str();
}

std::string CheckPattern(const TDrumPattern& pattern) {
  std::ostringstream err;
  if (pattern.TrackCount < 0 || pattern.TrackCount > TDrumPattern::MaxTracks) {
    return "TrackCount out of range; ";
  }
  for (int t = 0; t < TDrumPattern::MaxTracks; ++t) {
    const TDrumTrack* track = pattern.Tracks[t].get();
    // A slot must hold a track exactly when its index is below TrackCount, with no gaps and no
    // stray tracks past the count.
    if ((t < pattern.TrackCount) != (track != nullptr)) err << "track slot " << t << " wrong; ";
    if (!track) continue;
    // Every track's length must equal the pattern's StepCount().
    if (track->StepCount != pattern.StepCount()) {
      err << "track " << t << " has " << track->StepCount << " steps; ";
    }
    const std::string inner = CheckTrack(*track);
    if (!inner.empty()) err << "track " << t << ": " << inner;
  }
  if (pattern.Position < 0 || pattern.Position > pattern.StepCount() - 1) {
    err << "Position " << pattern.Position << " out of range; ";
  }
  return err.str();
}

// Valid when every used entry names an existing pattern, unused entries are at their default,
// SequencePosition lies in 0..SequenceLength, and every pattern passes CheckPattern.
std::string CheckSong(const TSong& song) {
  std::ostringstream err;
  if (song.SequenceLength < 0 || song.SequenceLength > TSong::MaxSequenceLength) {
    return "SequenceLength out of range; ";
  }
  for (int i = 0; i < song.SequenceLength; ++i) {
    const int p = song.Sequence[i].PatternIndex;
    if (p < 0 || p >= song.PatternCount()) err << "entry " << i << " names pattern " << p << "; ";
  }
  for (int i = song.SequenceLength; i < TSong::MaxSequenceLength; ++i) {
    if (song.Sequence[i] != SequenceEntry{}) err << "unused entry " << i << " not cleared; ";
  }
  // SequencePosition may equal SequenceLength, one past the last entry.
  if (song.SequencePosition < 0 || song.SequencePosition > song.SequenceLength) {
    err << "SequencePosition " << song.SequencePosition << " out of range; ";
  }
  for (int p = 0; p < song.PatternCount(); ++p) {
    const TDrumPattern& pattern = *song.Patterns[p];
    const std::string inner = CheckPattern(pattern);
    if (!inner.empty()) err << "pattern " << p << ": " << inner;
    for (int t = 0; t < pattern.TrackCount; ++t) {
      const TDrumInstrument* instrument = pattern.Tracks[t]->Instrument;
      // A track's instrument must still be in the song's list, so deleting an instrument must
      // detach it from every track that plays it.
      if (instrument && song.Instruments.IndexOf(instrument) < 0) {
        err << "pattern " << p << " track " << t << " plays a freed instrument; ";
      }
    }
  }
  return err.str();
}

// Missing values stay 0 and extras past the array's size are dropped: {1, 2} gives {1, 2, 0,
// 0...}.
TVelocities Velocities(std::initializer_list<int> values) {
  TVelocities result{};
  int k = 0;
  for (int v : values) {
    if (k < static_cast<int>(result.size())) result[k++] = v;
  }
  return result;
}
