#include "import/GrooveImporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <optional>

#include "audio/MIDIInstrument.h"
#include "model/PatternLayout.h"
#include "model/Song.h"

namespace {

// Step lengths from the coarsest to the finest: a whole note down to a sixteenth.
constexpr std::array<int, 5> GridBeatTypes = {1, 2, 4, 8, 16};
constexpr std::int64_t MaxBars = 100'000;
constexpr std::uint32_t DefaultTempo = 500'000;  // 120 quarters per minute
constexpr double Infinite = std::numeric_limits<double>::infinity();

struct TMetre {
  int Beats = 4;
  int BeatType = 16;
  int StepsPerBeat = 4;
  int StepCount() const { return Beats * StepsPerBeat; }
};

// A single hit (NumHits 1, Length 1) or a tuplet, with its velocities.
struct TItem {
  int Step = 0;
  int NumHits = 1;
  int Length = 1;
  TVelocities Velocities{};
  bool operator==(const TItem&) const = default;
};

struct TRowPlan {
  TDrumInstrument* Instrument = nullptr;
  std::vector<TItem> Items;
  bool operator==(const TRowPlan&) const = default;
};

struct TPatternPlan {
  std::string Name;  // empty: named when made
  int Tempo = 120;
  TMetre Metre;
  std::vector<TRowPlan> Rows;
  bool operator==(const TPatternPlan& other) const {
    return Name == other.Name && Tempo == other.Tempo && Metre.Beats == other.Metre.Beats &&
           Metre.BeatType == other.Metre.BeatType &&
           Metre.StepsPerBeat == other.Metre.StepsPerBeat && Rows == other.Rows;
  }
};

struct TNoteAt {
  double Pos;  // in steps from the pattern's start
  int Velocity;
};

// The tally of one fit.
struct TFitCount {
  std::int64_t Placed = 0;
  std::int64_t Quantized = 0;
  std::int64_t Overlapping = 0;
};

// A grid of `beatType` steps over `quarters` quarter notes, as beats of steps; the beats
// follow `beatsHint` (the time signature's numerator) where they can.
std::optional<TMetre> MetreFor(double quarters, int beatType, int beatsHint) {
  const double exact = quarters * beatType / 4.0;
  const double steps = std::round(exact);
  // A stretch of no finite length (a hostile file's timing) has no metre either.
  if (!std::isfinite(exact) || std::abs(exact - steps) > 1e-6 || steps < 1 ||
      steps > TDrumTrack::MaxSteps)
    return std::nullopt;
  const int count = static_cast<int>(steps);
  auto fits = [&](int beats) {
    return beats >= 1 && beats <= TDrumPattern::MaxBeats && count % beats == 0 &&
           count / beats <= TDrumPattern::MaxStepsPerBeat;
  };
  int beats = fits(beatsHint) ? beatsHint : 0;
  for (int b = TDrumPattern::MaxBeats; b >= 1 && beats == 0; --b)
    if (fits(b)) beats = b;
  if (beats == 0) return std::nullopt;
  return TMetre{beats, beatType, count / beats};
}

// Fits the notes of one instrument (sorted by position) to hits on `steps` steps, at the least
// cost in milliseconds of moved notes, plus penalties: a tuplet costs a little, so that steps
// win where they fit as well; a note moved beyond the tolerance or lost to a louder one on the
// same hit costs a lot. Dynamic programming over (step, first note not yet placed): every item
// takes the notes before the midpoint between its last hit and the next step.
class TFitter {
 public:
  TFitter(const std::vector<TNoteAt>& notes, int steps, double stepMs, double toleranceMs)
      : Notes(notes), Steps(steps), StepMs(stepMs), Tolerance(toleranceMs) {}

  double Run(std::vector<TItem>& items, TFitCount& count) {
    std::vector<std::vector<TState>> states(static_cast<std::size_t>(Steps) + 1);
    states[0].push_back({0, 0.0, -1, -1, 0, 0});
    const int noteCount = static_cast<int>(Notes.size());
    for (int s = 0; s < Steps; ++s) {
      for (int index = 0; index < static_cast<int>(states[static_cast<std::size_t>(s)].size());
           ++index) {
        const TState state = states[static_cast<std::size_t>(s)][static_cast<std::size_t>(index)];
        // An empty step, when no note is nearer to it than to the next.
        const int emptyEnd = s + 1 == Steps ? noteCount : FirstAtOrAfter(state.Next, s + 0.5);
        if (emptyEnd == state.Next) Relax(states, s + 1, {state.Next, state.Cost, s, index, 0, 0});
        for (int length = 1; length <= TDrumHit::MaxPatternLength && s + length <= Steps;
             ++length) {
          for (int hits = 1; hits <= TDrumHit::MaxNumHits; ++hits) {
            if (hits == 1 && length > 1) continue;
            const double spacing = static_cast<double>(length) / hits;
            const int end = s + length == Steps
                                ? noteCount
                                : FirstAtOrAfter(state.Next, s + length - spacing / 2);
            if (end == state.Next) continue;
            TFitCount unused;
            TItem item{s, hits, length, {}};
            const double cost = Place(item, state.Next, end, unused);
            Relax(states, s + length, {end, state.Cost + cost, s, index, hits, length});
          }
        }
      }
    }
    const TState* best = nullptr;
    int bestIndex = -1;
    for (std::size_t i = 0; i < states.back().size(); ++i) {
      if (states.back()[i].Next == noteCount) {
        best = &states.back()[i];
        bestIndex = static_cast<int>(i);
      }
    }
    items.clear();
    if (!best) return Infinite;  // cannot happen: the last item takes every note left
    const double total = best->Cost;
    int s = Steps;
    int index = bestIndex;
    while (s > 0) {
      const TState& state = states[static_cast<std::size_t>(s)][static_cast<std::size_t>(index)];
      const TState& previous = states[static_cast<std::size_t>(state.FromStep)]
                                     [static_cast<std::size_t>(state.FromIndex)];
      if (state.NumHits > 0) {
        TItem item{state.FromStep, state.NumHits, state.Length, {}};
        Place(item, previous.Next, state.Next, count);
        items.push_back(item);
      }
      s = state.FromStep;
      index = state.FromIndex;
    }
    std::reverse(items.begin(), items.end());
    return total;
  }

 private:
  struct TState {
    int Next;  // the first note not yet placed
    double Cost;
    int FromStep;
    int FromIndex;
    int NumHits;  // of the item that led here; 0 for an empty step
    int Length;
  };

  int FirstAtOrAfter(int from, double position) const {
    int i = from;
    while (i < static_cast<int>(Notes.size()) && Notes[static_cast<std::size_t>(i)].Pos < position)
      ++i;
    return i;
  }

  static void Relax(std::vector<std::vector<TState>>& states, int step, const TState& candidate) {
    for (TState& state : states[static_cast<std::size_t>(step)]) {
      if (state.Next == candidate.Next) {
        if (candidate.Cost < state.Cost) state = candidate;
        return;
      }
    }
    states[static_cast<std::size_t>(step)].push_back(candidate);
  }

  // Puts notes [first, end) on the item's hits; returns the cost.
  double Place(TItem& item, int first, int end, TFitCount& count) const {
    const double spacing = static_cast<double>(item.Length) / item.NumHits;
    double cost = 0;
    std::array<bool, TDrumHit::MaxNumHits> used{};
    for (int i = first; i < end; ++i) {
      const TNoteAt& note = Notes[static_cast<std::size_t>(i)];
      const double exact = (note.Pos - item.Step) / spacing;
      const int k = std::clamp(static_cast<int>(std::lround(exact)), 0, item.NumHits - 1);
      const double error = std::abs(note.Pos - (item.Step + k * spacing)) * StepMs;
      cost += error;
      const auto slot = static_cast<std::size_t>(k);
      if (used[slot]) {
        cost += 3 * Tolerance;
        ++count.Overlapping;
        item.Velocities[slot] = std::max(item.Velocities[slot], note.Velocity);
        continue;
      }
      used[slot] = true;
      item.Velocities[slot] = note.Velocity;
      ++count.Placed;
      if (error > Tolerance) {
        cost += 2 * Tolerance;
        ++count.Quantized;
      }
    }
    if (item.NumHits > 1) {
      const auto missing =
          static_cast<double>(item.NumHits - std::count(used.begin(), used.end(), true));
      // Six hits over two steps sound as two triplets of one step each, which read better:
      // such a tuplet costs as much as its parts, and a little more.
      const int parts = std::gcd(item.NumHits, item.Length);
      cost += parts * (0.6 * Tolerance + 0.3 * item.NumHits / parts + 0.3 * item.Length / parts) +
              (parts > 1 ? 1.0 : 0.0) + 0.1 * Tolerance * missing;
      // One note alone in a tuplet is a single hit moved off its step.
      if (item.NumHits - missing == 1) cost += 0.6 * Tolerance;
    }
    return cost;
  }

  const std::vector<TNoteAt>& Notes;
  int Steps;
  double StepMs;
  double Tolerance;
};

struct TGroupNote {
  std::int64_t Tick;
  int Key;
  int Velocity;
};

// Our own layout, when the notes sit exactly where it says: the rows in its order (keys that
// have an instrument), its tuplets with the notes' velocities (0 where none sounds).
bool PlanFromLayout(const TPatternLayout& layout, const std::vector<TGroupNote>& notes,
                    double startTick, double ticksPerStep,
                    const std::map<int, TDrumInstrument*>& instruments, TPatternPlan& plan,
                    TFitCount& count) {
  plan.Rows.clear();
  std::map<int, std::size_t> rowOfKey;
  for (const TPatternLayout::TRow& row : layout.Rows) {
    const auto found = instruments.find(row.Key);
    if (found == instruments.end() || rowOfKey.count(row.Key)) continue;
    rowOfKey[row.Key] = plan.Rows.size();
    TRowPlan rowPlan{found->second, {}};
    for (const TPatternLayout::TTuplet& tuplet : row.Tuplets)
      rowPlan.Items.push_back({tuplet.Step, tuplet.NumHits, tuplet.PatternLength, {}});
    plan.Rows.push_back(std::move(rowPlan));
  }
  if (plan.Rows.size() > static_cast<std::size_t>(TDrumPattern::MaxTracks)) return false;
  TFitCount tally;
  for (const TGroupNote& note : notes) {
    const auto row = rowOfKey.find(note.Key);
    if (row == rowOfKey.end()) return false;
    std::vector<TItem>& items = plan.Rows[row->second].Items;
    const double pos = (static_cast<double>(note.Tick) - startTick) / ticksPerStep;
    TItem* owner = nullptr;
    int sub = 0;
    for (TItem& item : items) {
      if (item.NumHits > 1 && pos > item.Step - 1e-6 && pos < item.Step + item.Length - 1e-6) {
        const double exact = (pos - item.Step) * item.NumHits / item.Length;
        sub = static_cast<int>(std::lround(exact));
        if (std::abs(exact - sub) > 1e-6 || sub >= item.NumHits) return false;
        owner = &item;
        break;
      }
    }
    if (!owner) {
      const double step = std::round(pos);
      if (std::abs(pos - step) > 1e-6 || step < 0 || step >= layout.StepCount()) return false;
      for (TItem& item : items)
        if (item.NumHits == 1 && item.Step == static_cast<int>(step)) owner = &item;
      if (!owner) {
        items.push_back({static_cast<int>(step), 1, 1, {}});
        owner = &items.back();
      }
    }
    int& velocity = owner->Velocities[static_cast<std::size_t>(sub)];
    if (velocity > 0)
      ++tally.Overlapping;
    else
      ++tally.Placed;
    velocity = std::max(velocity, note.Velocity);
  }
  for (TRowPlan& row : plan.Rows)
    std::sort(row.Items.begin(), row.Items.end(),
              [](const TItem& a, const TItem& b) { return a.Step < b.Step; });
  count.Placed += tally.Placed;
  count.Overlapping += tally.Overlapping;
  return true;
}

// Whether `tick` lies exactly on a hit of a tuplet ending at `end`: a whole number of ninths,
// eighths, ... or halves of a sixteenth before it.
bool OnTupletHitBefore(double end, std::int64_t tick, int ticksPerQuarter) {
  const std::int64_t before = std::llround(end) - tick;
  if (before <= 0) return false;
  for (std::int64_t n = 2; n <= TDrumHit::MaxNumHits; ++n)
    if (before * 4 * n % ticksPerQuarter == 0) return true;
  return false;
}

struct TGroup {
  double Start;  // ticks
  double End;
  int Bars;
  int BeatsHint;  // numerator of the metre, times the bars
  int Denominator;
  const TPatternLayout* Layout;  // our own, for a group of one bar where it begins
  bool Cut;
};

}  // namespace

std::vector<std::string> TGrooveImportReport::Lines() const {
  auto count = [](std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::vector<std::string> lines;
  lines.push_back("Imported " + count(Placed, "note", "notes") + " of " + std::to_string(Notes) +
                  " into " + count(PatternsAdded, "new pattern", "new patterns") + " and " +
                  count(EntriesAdded, "sequence entry", "sequence entries") + " (" +
                  count(Bars, "bar", "bars") + ")" +
                  (InstrumentsAdded > 0
                       ? ", with " + count(InstrumentsAdded, "new instrument", "new instruments")
                       : std::string()) +
                  ".");
  if (Quantized > 0)
    lines.push_back(count(Quantized, "note", "notes") +
                    " moved further than the tolerance to the nearest step or tuplet hit.");
  if (OtherChannels > 0)
    lines.push_back("Left out " + count(OtherChannels, "note", "notes") + " on other channels.");
  if (WithoutInstrument > 0) {
    std::string notes;
    for (int note : MissingNotes) notes += (notes.empty() ? "" : ", ") + std::to_string(note);
    lines.push_back("Left out " + count(WithoutInstrument, "note", "notes") +
                    " with no matching instrument (MIDI " +
                    (MissingNotes.size() == 1 ? "note " : "notes ") + notes + ").");
  }
  if (Overlapping > 0)
    lines.push_back("Left out " + count(Overlapping, "overlapping note", "overlapping notes") +
                    ": a louder note of the same instrument sits on the same step.");
  if (TooManyTracks > 0)
    lines.push_back("Left out " + count(TooManyTracks, "note", "notes") +
                    " of instruments beyond 16 in one pattern.");
  if (BeyondLimits > 0)
    lines.push_back("Left out " + count(BeyondLimits, "note", "notes") +
                    " beyond the song's limits of patterns or sequence entries.");
  if (TempoChangesInBars > 0)
    lines.push_back(count(TempoChangesInBars, "bar changes", "bars change") +
                    " tempo inside; each pattern keeps the tempo at its start.");
  if (MetreCuts > 0)
    lines.push_back(count(MetreCuts, "bar was", "bars were") + " cut short by a change of metre.");
  return lines;
}

TGrooveImportReport TGrooveImporter::Import(const TMidiContent& content,
                                            const TGrooveImportOptions& options, TSong& song) {
  TGrooveImportReport report;
  report.Notes = static_cast<std::int64_t>(content.Notes.size());
  if (song.Playing) return report;
  const double ppq = std::max(1, content.TicksPerQuarter);
  const double tolerance = std::clamp(options.ToleranceMs, 0.0, 1000.0);
  const int barsPerPattern = std::clamp(options.BarsPerPattern, 1, TDrumPattern::MaxBeats);

  // Our own layouts, by the tick where each begins.
  std::map<std::int64_t, TPatternLayout> layouts;
  for (const TMidiContent::TSequencerData& data : content.SequencerData)
    if (std::optional<TPatternLayout> layout = TPatternLayout::Decode(data.Bytes))
      layouts[data.Tick] = std::move(*layout);
  const bool useLayouts = barsPerPattern == 1 && options.StepsPerBeat == 0;

  // The notes to import, and an instrument for each of their MIDI notes.
  std::vector<TGroupNote> notes;
  std::array<bool, 128> keyUsed{};
  for (const TMidiContent::TNote& note : content.Notes) {
    if (options.Channel >= 0 && note.Channel != options.Channel) {
      ++report.OtherChannels;
      continue;
    }
    notes.push_back({note.Tick, note.Key, note.Velocity});
    keyUsed[static_cast<std::size_t>(note.Key)] = true;
  }
  // Rows of our own patterns keep their instrument even where they have no note.
  if (useLayouts)
    for (const auto& [tick, layout] : layouts)
      for (const TPatternLayout::TRow& row : layout.Rows)
        keyUsed[static_cast<std::size_t>(row.Key)] = true;
  std::map<int, TDrumInstrument*> instruments;
  for (int key = 0; key < 128; ++key) {
    if (!keyUsed[static_cast<std::size_t>(key)]) continue;
    // Note 0 is how an instrument says it has no note: nothing of the song's plays it.
    for (int i = 0; key > 0 && i < song.InstrumentCount() && !instruments.count(key); ++i)
      if (song.Instruments[i]->MIDINote == key) instruments[key] = song.Instruments[i];
    if (instruments.count(key) || !options.AddMissingInstruments) continue;
    const int before = song.InstrumentCount();
    song.AddInstrument();
    if (song.InstrumentCount() == before) continue;
    TDrumInstrument& instrument = *song.Instruments.Last();
    instrument.Name = "Note " + std::to_string(key);
    for (const TMIDIInstrument& row : MIDIInstruments)
      if (row.Note == key && key > 0) instrument.Name = row.Name;
    instrument.SetMIDINote(key);
    instruments[key] = &instrument;
    ++report.InstrumentsAdded;
  }
  {
    std::vector<TGroupNote> kept;
    for (const TGroupNote& note : notes) {
      if (instruments.count(note.Key)) {
        kept.push_back(note);
      } else {
        ++report.WithoutInstrument;
        if (std::find(report.MissingNotes.begin(), report.MissingNotes.end(), note.Key) ==
            report.MissingNotes.end())
          report.MissingNotes.push_back(note.Key);
      }
    }
    notes.swap(kept);
    std::sort(report.MissingNotes.begin(), report.MissingNotes.end());
  }

  // Where the metre may change, and the bars between.
  std::vector<std::int64_t> bounds{0};
  for (const auto& signature : content.TimeSignatures) bounds.push_back(signature.Tick);
  if (useLayouts)
    for (const auto& [tick, layout] : layouts) bounds.push_back(tick);
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  const std::int64_t lastNote = notes.empty() ? -1 : notes.back().Tick;
  const double fileEnd = static_cast<double>(std::max(content.EndTick, lastNote + 1));

  auto tempoAt = [&](double tick) {
    std::uint32_t tempo = DefaultTempo;
    const auto after = std::upper_bound(
        content.Tempos.begin(), content.Tempos.end(), tick,
        [](double at, const TMidiContent::TTempo& change) { return at < change.Tick; });
    if (after != content.Tempos.begin()) tempo = std::prev(after)->MicrosecondsPerQuarter;
    return tempo;
  };

  // How early a note may come and still belong to the next bar: the tolerance, or a fifth of a
  // sixteenth at fast tempos, so that it never reaches half way to a tuplet hit.
  auto toleranceAt = [&](double tick) {
    return std::min(tolerance, ppq / 20 * (tempoAt(tick) / 1000.0 / ppq));
  };

  std::vector<TGroup> groups;
  std::size_t signature = 0;  // the time signatures up to the bound at hand
  for (std::size_t b = 0; b < bounds.size() && static_cast<std::int64_t>(groups.size()) < MaxBars;
       ++b) {
    const double start = static_cast<double>(bounds[b]);
    if (start >= fileEnd) break;
    const bool last = b + 1 == bounds.size() || static_cast<double>(bounds[b + 1]) >= fileEnd;
    const double end = last ? fileEnd : static_cast<double>(bounds[b + 1]);
    int numerator = 4;
    int denominator = 4;
    while (signature < content.TimeSignatures.size() &&
           content.TimeSignatures[signature].Tick <= bounds[b])
      ++signature;
    if (signature > 0) {
      numerator = content.TimeSignatures[signature - 1].Numerator;
      denominator = content.TimeSignatures[signature - 1].Denominator;
    }
    const TPatternLayout* layout = nullptr;
    double barTicks = numerator * 4.0 / denominator * ppq;
    if (useLayouts) {
      const auto found = layouts.find(bounds[b]);
      if (found != layouts.end()) {
        layout = &found->second;
        barTicks = layout->StepCount() * 4.0 / layout->BeatType * ppq;
      }
    }
    const int bars = layout ? 1 : barsPerPattern;
    double at = start;
    if (last) {
      // Whole bars: up to the last note, and as far as the end of the file says.
      const double lastEarly =
          toleranceAt(static_cast<double>(lastNote)) / (tempoAt(lastNote) / 1000.0 / ppq);
      const double toNote =
          lastNote >= bounds[b] ? std::floor((lastNote + lastEarly - start) / barTicks) + 1 : 0;
      const double toEnd = std::round((end - start) / barTicks);
      const double count = std::min<double>(std::max(toNote, toEnd), MaxBars);
      for (double i = 0; i < count; i += bars) {
        const int n = static_cast<int>(std::min<double>(bars, count - i));
        groups.push_back({at, at + n * barTicks, n, numerator * n, denominator, layout, false});
        at += n * barTicks;
        if (static_cast<std::int64_t>(groups.size()) >= MaxBars) break;
      }
      break;
    }
    while (at < end - 1e-6 && static_cast<std::int64_t>(groups.size()) < MaxBars) {
      const double whole = std::floor((end - at) / barTicks + 1e-9);
      if (whole >= 1) {
        const int n = static_cast<int>(std::min<double>(bars, whole));
        groups.push_back({at, at + n * barTicks, n, numerator * n, denominator, layout, false});
        at += n * barTicks;
      } else {
        groups.push_back({at, end, 1, numerator, denominator, nullptr, true});
        at = end;
      }
    }
  }

  std::vector<TPatternPlan> plans;
  std::vector<std::pair<int, int>> sequence;  // plan, repeats
  const int patternRoom = TSong::MaxPatterns - song.PatternCount();
  const int entryRoom = static_cast<int>(song.Sequence.size()) - song.SequenceLength;
  std::size_t next = 0;  // the first note of the next group
  // A division that puts every tuplet hit on a whole tick tells exact notes from early ones.
  const bool exactDivision = content.TicksPerQuarter % 2520 == 0;
  bool full = false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const TGroup& group = groups[g];
    const std::uint32_t tempo = tempoAt(group.Start);
    for (auto change =
             std::upper_bound(content.Tempos.begin(), content.Tempos.end(), group.Start,
                              [](double at, const TMidiContent::TTempo&c) { return at < c.Tick; });
         change != content.Tempos.end() && static_cast<double>(change->Tick) < group.End;
         ++change) {
      if (change->MicrosecondsPerQuarter != tempo) {
        ++report.TempoChangesInBars;
        break;
      }
    }
    const double msPerTick = tempo / 1000.0 / ppq;
    const double groupTolerance = toleranceAt(group.Start);
    const double early = groupTolerance / msPerTick;
    std::vector<TGroupNote> groupNotes;
    const bool lastGroup = g + 1 == groups.size();
    while (next < notes.size() && (lastGroup || notes[next].Tick < group.End - early ||
                                   (exactDivision && OnTupletHitBefore(group.End, notes[next].Tick,
                                                                       content.TicksPerQuarter))))
      groupNotes.push_back(notes[next++]);
    report.Bars += group.Bars;
    if (group.Cut) ++report.MetreCuts;

    TPatternPlan plan;
    plan.Tempo = std::clamp(static_cast<int>(std::lround(60'000'000.0 / tempo)),
                            TDrumPattern::MinTempo, TDrumPattern::MaxTempo);
    double quarters = (group.End - group.Start) / ppq;
    TFitCount count;
    bool planned = false;
    if (group.Layout) {
      const TPatternLayout& layout = *group.Layout;
      plan.Metre = {layout.Beats, layout.BeatType, layout.StepsPerBeat};
      plan.Name = layout.Name;
      planned = PlanFromLayout(layout, groupNotes, group.Start, ppq * 4.0 / layout.BeatType,
                               instruments, plan, count);
    }
    if (!planned) {
      // The metres this stretch can have: every step length that divides it, or the one asked.
      std::vector<TMetre> metres;
      if (group.Layout) {
        metres.push_back(plan.Metre);
      } else {
        // Beats as the time signature counts them, a step no longer than a beat.
        for (int beatType : GridBeatTypes) {
          if (options.StepsPerBeat > 0 && beatType != options.StepsPerBeat * group.Denominator)
            continue;
          const std::optional<TMetre> metre = MetreFor(quarters, beatType, group.BeatsHint);
          if (metre && metre->Beats == group.BeatsHint && beatType >= group.Denominator)
            metres.push_back(*metre);
        }
        if (metres.empty()) {
          for (int beatType : GridBeatTypes)
            if (std::optional<TMetre> metre = MetreFor(quarters, beatType, group.BeatsHint))
              metres.push_back(*metre);
        }
        if (metres.empty()) {
          // A stretch no grid divides: the nearest whole number of sixteenths that a pattern can
          // hold (a prime number of them beyond sixteen cannot be beats of whole steps).
          const int wanted = static_cast<int>(std::clamp(std::round(quarters * 4), 1.0, 256.0));
          std::optional<TMetre> nearest;
          for (int away = 0; !nearest; ++away)
            for (const int count : {wanted - away, wanted + away})
              if (!nearest && count >= 1 && count <= TDrumTrack::MaxSteps)
                nearest = MetreFor(count / 4.0, 16, 0);
          quarters = nearest->StepCount() / 4.0;
          metres.push_back(*nearest);
          if (!group.Cut) ++report.MetreCuts;
        }
      }
      // Every key's notes, merged where two are too close for any two hits to hold them.
      std::map<int, std::vector<TGroupNote>> byKey;
      for (const TGroupNote& note : groupNotes) byKey[note.Key].push_back(note);
      const double closest = ppq / 4 / 18;  // half the closest tuplet hits on sixteenth steps
      for (auto& [key, keyNotes] : byKey) {
        std::vector<TGroupNote> merged;
        for (const TGroupNote& note : keyNotes) {
          if (!merged.empty() && note.Tick - merged.back().Tick < closest) {
            merged.back().Velocity = std::max(merged.back().Velocity, note.Velocity);
            ++count.Overlapping;
          } else {
            merged.push_back(note);
          }
        }
        // No pattern row holds more than nine hits a step: beyond that the loudest are kept.
        const std::size_t room =
            static_cast<std::size_t>(TDrumHit::MaxNumHits) * TDrumTrack::MaxSteps;
        if (merged.size() > room) {
          std::vector<TGroupNote> loudest = merged;
          std::nth_element(
              loudest.begin(), loudest.begin() + static_cast<std::ptrdiff_t>(room), loudest.end(),
              [](const TGroupNote& a, const TGroupNote& b) { return a.Velocity > b.Velocity; });
          const int threshold = loudest[room].Velocity;
          std::vector<TGroupNote> kept;
          for (const TGroupNote& note : merged) {
            if (kept.size() < room && note.Velocity > threshold) kept.push_back(note);
          }
          for (const TGroupNote& note : merged) {
            if (kept.size() >= room) break;
            if (note.Velocity == threshold) kept.push_back(note);
          }
          std::sort(kept.begin(), kept.end(),
                    [](const TGroupNote& a, const TGroupNote& b) { return a.Tick < b.Tick; });
          count.Overlapping += static_cast<std::int64_t>(merged.size() - kept.size());
          merged.swap(kept);
        }
        keyNotes.swap(merged);
      }
      double bestCost = Infinite;
      TFitCount bestCount;
      for (const TMetre& metre : metres) {
        const double ticksPerStep = ppq * 4.0 / metre.BeatType;
        std::vector<TRowPlan> rows;
        TFitCount candidateCount;
        // A finer grid has to fit the notes clearly better: the humanized timing of a shuffle
        // should not turn its triplets on quarter steps into odd tuplets on sixteenths.
        double cost = 0.05 * groupTolerance * metre.StepCount();
        for (const auto& [key, keyNotes] : byKey) {
          std::vector<TNoteAt> at;
          for (const TGroupNote& note : keyNotes)
            at.push_back(
                {(static_cast<double>(note.Tick) - group.Start) / ticksPerStep, note.Velocity});
          TRowPlan row{instruments.at(key), {}};
          cost += TFitter(at, metre.StepCount(), ticksPerStep * msPerTick, groupTolerance)
                      .Run(row.Items, candidateCount);
          rows.push_back(std::move(row));
        }
        // Ties go to the coarser grid, which comes first.
        if (cost < bestCost - 1e-6) {
          bestCost = cost;
          plan.Metre = metre;
          plan.Rows = std::move(rows);
          bestCount = candidateCount;
        }
      }
      count.Placed += bestCount.Placed;
      count.Quantized += bestCount.Quantized;
      count.Overlapping += bestCount.Overlapping;
      // Rows in the order of the song's instruments.
      std::stable_sort(
          plan.Rows.begin(), plan.Rows.end(), [&song](const TRowPlan& a, const TRowPlan& b) {
            return song.Instruments.IndexOf(a.Instrument) < song.Instruments.IndexOf(b.Instrument);
          });
    }
    // At most 16 rows: the rest is left out, counted by its notes.
    while (plan.Rows.size() > static_cast<std::size_t>(TDrumPattern::MaxTracks)) {
      for (const TItem& item : plan.Rows.back().Items)
        for (int k = 0; k < item.NumHits; ++k)
          if (item.Velocities[static_cast<std::size_t>(k)] > 0) {
            ++report.TooManyTracks;
            --count.Placed;
          }
      plan.Rows.pop_back();
    }

    report.Overlapping += count.Overlapping;
    if (full) {
      report.BeyondLimits += count.Placed;
      continue;
    }
    int index = static_cast<int>(std::find(plans.begin(), plans.end(), plan) - plans.begin());
    const bool newEntry = sequence.empty() || sequence.back().first != index;
    if ((index == static_cast<int>(plans.size()) && index >= patternRoom) ||
        (newEntry && static_cast<int>(sequence.size()) >= entryRoom)) {
      full = true;
      report.BeyondLimits += count.Placed;
      continue;
    }
    if (index == static_cast<int>(plans.size())) plans.push_back(std::move(plan));
    if (newEntry) sequence.push_back({index, 0});
    ++sequence.back().second;
    report.Placed += count.Placed;
    report.Quantized += count.Quantized;
  }

  // The song gets the patterns and their entries only now, all at once; nothing when no note
  // would sound in them.
  if (report.Placed == 0) {
    for (; report.InstrumentsAdded > 0; --report.InstrumentsAdded)
      song.DeleteInstrument(song.InstrumentCount() - 1);
    return report;
  }
  const int firstPattern = song.PatternCount();
  for (std::size_t p = 0; p < plans.size(); ++p) {
    const TPatternPlan& plan = plans[p];
    song.AddPattern();
    TDrumPattern& pattern = *song.Patterns.Last();
    pattern.Name = plan.Name.empty() ? options.Name + " " + std::to_string(p + 1) : plan.Name;
    pattern.SetTempo(plan.Tempo);
    pattern.SetBeatType(plan.Metre.BeatType);
    pattern.SetBeats(plan.Metre.Beats);
    pattern.SetStepsPerBeat(plan.Metre.StepsPerBeat);
    for (const TRowPlan& row : plan.Rows) {
      const int track = pattern.TrackCount;
      pattern.AddTrack(track);
      pattern.Tracks[static_cast<std::size_t>(track)]->Instrument = row.Instrument;
      for (const TItem& item : row.Items) {
        if (item.NumHits == 1 && item.Length == 1)
          pattern.SetTrackSingleHit(track, item.Step, item.Velocities[0]);
        else
          pattern.SetTrackTuplet(track, item.Step, item.NumHits, item.Length, item.Velocities);
      }
    }
    ++report.PatternsAdded;
  }
  for (const auto& [plan, repeats] : sequence) {
    song.InsertSequenceEntry(song.SequenceLength, firstPattern + plan, repeats);
    ++report.EntriesAdded;
  }
  return report;
}
