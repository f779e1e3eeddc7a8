/*
 * Of takes a pattern's grid, its name and the tuplet heads of its keyed tracks into a layout.
 * Encode writes the layout as a byte payload in a fixed order: a five-byte header, three grid
 * bytes, a name with a one-byte length, a row count, and for each row its key, a two-byte tuplet
 * count and three bytes per tuplet. Decode reads the bytes back in the same order. It returns
 * nothing on short input, a wrong header, values outside the pattern limits, overlapping tuplets
 * or trailing bytes.
 */
#include "model/PatternLayout.h"

#include <algorithm>

#include "model/DrumPattern.h"

namespace {

// Every payload starts with NonCommercialId, the three Tag bytes and Version, and Decode refuses
// any other start.
constexpr std::uint8_t NonCommercialId = 0x7D;
constexpr std::uint8_t Version = 1;
constexpr std::uint8_t Tag[] = {'R', 'X', 'L'};

// Only the beat types 1, 2, 4, 8 and 16 are accepted.
bool ValidBeatType(int beatType) {
  return beatType == 1 || beatType == 2 || beatType == 4 || beatType == 8 || beatType == 16;
}

}  // namespace

TPatternLayout TPatternLayout::Of(const TDrumPattern& pattern,
                                  const std::function<int(const TDrumTrack&)>& keyOf) {
  TPatternLayout layout;
  layout.Name = pattern.Name;
  layout.Beats = pattern.Beats;
  layout.BeatType = pattern.BeatType;
  layout.StepsPerBeat = pattern.StepsPerBeat;
  for (int t = 0; t < pattern.TrackCount; ++t) {
    const TDrumTrack& track = *pattern.Tracks[static_cast<std::size_t>(t)];
    const int key = keyOf(track);
    // A track with a key outside 1..127 gets no row, so row order follows the keyed tracks only.
    if (key < 1 || key > 127) continue;
    TRow row{key, {}};
    for (int s = 0; s < track.StepCount; ++s) {
      const TDrumHit* hit = track.Hits[static_cast<std::size_t>(s)].get();
      // Only a tuplet head (TupletStart == -1) is recorded, so a tuplet over three steps yields
      // one entry rather than three.
      if (hit && hit->TupletStart == -1 && hit->IsTuplet())
        row.Tuplets.push_back({s, hit->NumHits, hit->PatternLength});
    }
    layout.Rows.push_back(std::move(row));
  }
  return layout;
}

std::vector<std::uint8_t> TPatternLayout::Encode() const {
  std::vector<std::uint8_t> out{NonCommercialId, Tag[0], Tag[1], Tag[2], Version};
  out.push_back(static_cast<std::uint8_t>(Beats));
  out.push_back(static_cast<std::uint8_t>(BeatType));
  out.push_back(static_cast<std::uint8_t>(StepsPerBeat));
  // The name length must fit one byte: a 300-byte name is written with length 255 and its first
  // 255 bytes.
  const std::size_t nameLength = std::min<std::size_t>(Name.size(), 255);
  out.push_back(static_cast<std::uint8_t>(nameLength));
  out.insert(out.end(), Name.begin(), Name.begin() + static_cast<std::ptrdiff_t>(nameLength));
  // At most 16 rows are written.
  const std::size_t rows = std::min<std::size_t>(Rows.size(), 16);
  out.push_back(static_cast<std::uint8_t>(rows));
  for (std::size_t r = 0; r < rows; ++r) {
    const TRow& row = Rows[r];
    const std::size_t tuplets = std::min<std::size_t>(row.Tuplets.size(), 256);
    out.push_back(static_cast<std::uint8_t>(row.Key));
    // The tuplet count is written high byte first: 256 is written as 1 followed by 0.
    out.push_back(static_cast<std::uint8_t>(tuplets >> 8));
    out.push_back(static_cast<std::uint8_t>(tuplets & 0xFF));
    for (std::size_t i = 0; i < tuplets; ++i) {
      out.push_back(static_cast<std::uint8_t>(row.Tuplets[i].Step));
      out.push_back(static_cast<std::uint8_t>(row.Tuplets[i].NumHits));
      out.push_back(static_cast<std::uint8_t>(row.Tuplets[i].PatternLength));
    }
  }
  return out;
}

std::optional<TPatternLayout> TPatternLayout::Decode(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  // Each field is one byte read into an int; take returns false once the input is used up, so any
  // truncated payload ends in nullopt.
  auto take = [&](int& value) {
    if (at >= bytes.size()) return false;
    value = bytes[at++];
    return true;
  };
  int id = 0, a = 0, b = 0, c = 0, version = 0;
  if (!take(id) || !take(a) || !take(b) || !take(c) || !take(version)) return std::nullopt;
  if (id != NonCommercialId || a != Tag[0] || b != Tag[1] || c != Tag[2] || version != Version)
    return std::nullopt;
  TPatternLayout layout;
  int nameLength = 0, rows = 0;
  if (!take(layout.Beats) || !take(layout.BeatType) || !take(layout.StepsPerBeat) ||
      !take(nameLength))
    return std::nullopt;
  if (layout.Beats < 1 || layout.Beats > TDrumPattern::MaxBeats ||
      !ValidBeatType(layout.BeatType) || layout.StepsPerBeat < 1 ||
      layout.StepsPerBeat > TDrumPattern::MaxStepsPerBeat)
    return std::nullopt;
  // Here at is never past the end, because take only moves it within the bytes, so this
  // subtraction cannot wrap.
  if (bytes.size() - at < static_cast<std::size_t>(nameLength)) return std::nullopt;
  layout.Name.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes.begin() + static_cast<std::ptrdiff_t>(at) + nameLength);
  at += static_cast<std::size_t>(nameLength);
  if (!take(rows) || rows > TDrumPattern::MaxTracks) return std::nullopt;
  const int steps = layout.StepCount();
  for (int r = 0; r < rows; ++r) {
    TRow row;
    int high = 0, low = 0;
    if (!take(row.Key) || !take(high) || !take(low) || row.Key < 1 || row.Key > 127)
      return std::nullopt;
    // A high byte of 1 and a low byte of 4 give 260 tuplets.
    const int tuplets = high * 256 + low;
    int next = 0;  // tuplets come in step order and never overlap
    for (int i = 0; i < tuplets; ++i) {
      TTuplet tuplet;
      if (!take(tuplet.Step) || !take(tuplet.NumHits) || !take(tuplet.PatternLength))
        return std::nullopt;
      // Because next is the first free step, a tuplet at step 4 of length 2 sets next to 6, and a
      // following tuplet at step 5 is refused. The last check keeps every tuplet inside the
      // StepCount grid.
      if (tuplet.Step < next || tuplet.NumHits < 2 || tuplet.NumHits > TDrumHit::MaxNumHits ||
          tuplet.PatternLength < 1 || tuplet.PatternLength > TDrumHit::MaxPatternLength ||
          tuplet.Step + tuplet.PatternLength > steps)
        return std::nullopt;
      next = tuplet.Step + tuplet.PatternLength;
      row.Tuplets.push_back(tuplet);
    }
    layout.Rows.push_back(std::move(row));
  }
  // Bytes left after the last row make the whole payload invalid.
  if (at != bytes.size()) return std::nullopt;
  return layout;
}
