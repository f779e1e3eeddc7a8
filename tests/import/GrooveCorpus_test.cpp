// The quantizer on grooves as people play them: at least 99 % of the notes of the generated
// corpus must come back on the step or tuplet hit they were meant for, with their velocity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "GrooveCorpusFixture.h"
#include "ImportFixture.h"
#include "import/GrooveImporter.h"
#include "import/MidiReader.h"
#include "model/Song.h"

namespace {

using namespace import_test;

// Counts of notes meant and notes found again, summed per groove kind and over the whole corpus.
struct TTally {
  int Meant = 0;
  int Landed = 0;
};

TEST(GrooveCorpus, NinetyNinePercentOfNotesLandWhereTheyWereMeant) {
  std::map<std::string, TTally> byKind;
  TTally total;
  int strays = 0;
  for (const TCorpusGroove& groove : GrooveCorpus()) {
    SCOPED_TRACE(groove.Name);
    TMidiContent content;
    std::string error;
    // Reading must succeed for every groove, otherwise this groove's run stops here.
    ASSERT_TRUE(TMidiReader::Read(groove.Bytes, content, error)) << error;
    TSong song;
    const TGrooveImportReport report = TGrooveImporter::Import(content, {}, song);
    // Bass notes count as other channels, and the report's note total includes them alongside the
    // drum notes.
    EXPECT_EQ(report.OtherChannels, groove.OtherChannelNotes);
    EXPECT_EQ(report.Notes,
              static_cast<std::int64_t>(groove.Notes.size()) + groove.OtherChannelNotes);

    std::vector<TTimedHit> hits = TimedHits(song);
    std::vector<bool> taken(hits.size(), false);
    TTally tally;
    for (const TIntendedNote& note : groove.Notes) {
      ++tally.Meant;
      // Greedy matching: each intended note claims the first unclaimed hit with the same key, the
      // same quarter to within 1e-9 and the same velocity. `taken` keeps one hit from answering
      // two notes.
      for (std::size_t h = 0; h < hits.size(); ++h) {
        if (!taken[h] && hits[h].Key == note.Key &&
            std::abs(hits[h].Quarter - note.Quarter) < 1e-9 && hits[h].Velocity == note.Velocity) {
          taken[h] = true;
          ++tally.Landed;
          break;
        }
      }
    }
    // Hits where nothing was meant count against the import as well.
    strays += static_cast<int>(std::count(taken.begin(), taken.end(), false));
    // The kind is the name up to the first '-' found from index 1, so "triplet-fill-..." becomes
    // "triplet", plus " humanized" when the name has that mark.
    const std::string kind = groove.Name.substr(0, groove.Name.find('-', 1)) +
                             (groove.Name.find("human") != std::string::npos ? " humanized" : "");
    byKind[kind].Meant += tally.Meant;
    byKind[kind].Landed += tally.Landed;
    total.Meant += tally.Meant;
    total.Landed += tally.Landed;
  }
  for (const auto& [kind, tally] : byKind)
    std::printf("  %-24s %5d of %5d notes landed (%.2f %%)\n", kind.c_str(), tally.Landed,
                tally.Meant, 100.0 * tally.Landed / tally.Meant);
  const double percent = 100.0 * total.Landed / total.Meant;
  std::printf("corpus: %d of %d notes landed (%.2f %%)\n", total.Landed, total.Meant, percent);
  std::printf("corpus: %d hits where no note was meant\n", strays);
  EXPECT_GE(percent, 99.0);
  // Strays may be at most one per hundred meant notes. The comparison is kept in integers.
  EXPECT_LE(strays * 100, total.Meant);
}

}  // namespace
