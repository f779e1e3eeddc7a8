/*
 * Builds the status-bar text for the cell under the pointer by mapping the grid cell to a track
 * and step. A continuation slot of a tuplet is resolved to its head through TupletStart, so every
 * slot of one tuplet reports the same velocities.
 */
#include "app/grid/GridStatusText.h"

#include <QStringList>

#include "model/DrumPattern.h"

QString GridStatusText(const TDrumPattern* pattern, TGridCell cell) {
  if (!pattern || cell.Column < 1 || cell.Row < 1 || pattern->TrackCount == 0) return QString();
  // Row 0 is the beat scale and column 0 the headings, so cell (3, 2) is track 1, step 2.
  const int track = cell.Row - 1, step = cell.Column - 1;
  if (track >= pattern->TrackCount || step >= TDrumTrack::MaxSteps) return QString();
  const TDrumTrack& row = *pattern->Tracks[track];
  // A track without an instrument reads as empty even when it keeps hits.
  const TDrumHit* hit = row.Instrument ? row.Hits[step].get() : nullptr;
  if (!hit) return QStringLiteral("- Empty -");
  // A slot that is neither a tuplet head nor points at one (TupletStart -1) is a single hit.
  if (!hit->IsTuplet() && hit->TupletStart == -1)
    return QStringLiteral("Single hit: %1").arg(hit->Velocities[0]);
  const TDrumHit* head = hit->IsTuplet() ? hit : nullptr;
  if (!head && hit->TupletStart >= 0 && hit->TupletStart < TDrumTrack::MaxSteps)
    head = row.Hits[hit->TupletStart].get();
  if (!head) return QStringLiteral("- Empty -");  // a broken layout; the model never makes one
  QStringList velocities;
  // Both bounds apply, so a bad NumHits never reads past the velocity array.
  for (int i = 0; i < head->NumHits && i < TDrumHit::MaxNumHits; ++i)
    velocities << QString::number(head->Velocities[i]);
  return QStringLiteral("Tuplet: ") + velocities.join(QLatin1Char(','));
}
