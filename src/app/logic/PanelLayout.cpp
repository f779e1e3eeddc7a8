/*
 * Turns the window's measurements into widget rectangles with fixed 8-pixel margins. Each computed
 * size goes through Rect, which clamps a negative width or height to 0, so a window below its
 * minimum gives empty rectangles rather than inverted ones.
 */
#include "app/logic/PanelLayout.h"

#include <algorithm>

namespace {

QRect Rect(int left, int top, int width, int height) {
  return QRect(left, top, std::max(width, 0), std::max(height, 0));
}

}  // namespace

TPanelLayout LayoutPanels(const TPanelLayoutInput& in) {
  constexpr int gap = 8;
  const int clientWidth = in.Client.width();
  const int clientHeight = in.Client.height();
  TPanelLayout out;

  const int hitTop = in.ToolBarBottom + gap;
  out.HitPanel = Rect(gap, hitTop, in.HitGroup.width() + 2 * gap, in.HitGroup.height() + 2 * gap);
  // Example: a tool bar bottom of 40 gives hitTop 48; the default 850 by 92 group makes the hit
  // panel 108 high, so the lower panels start at 48 + 108 + 8 = 164, or at 48 when the hit panel
  // is hidden.
  const int below = hitTop + (in.HitPanelVisible ? out.HitPanel.height() + gap : 0);
  // The lower panels stop a gap above the status bar.
  const int lowerHeight = clientHeight - below - in.StatusBarHeight - gap;

  if (in.PatternPanelVisible) {
    // Example: a 1280 wide client gives 320; a 900 wide one gives 225, raised to 272.
    const int width = std::max(clientWidth / 4, 272);
    out.SongPanel = Rect(clientWidth - width - gap, below, width, lowerHeight);
  } else {
    out.SongPanel = Rect(gap, below, clientWidth - 2 * gap, lowerHeight);
  }
  // The pattern panel gives up width for the song panel only while the song panel shows.
  const int songReserve = in.SongPanelVisible ? out.SongPanel.width() + gap : 0;
  out.PatternPanel = Rect(gap, below, clientWidth - songReserve - 2 * gap, lowerHeight);
  return out;
}

TPatternPanelLayout LayoutPatternPanel(QSize panel, QSize listGroup, QSize propertiesGroup) {
  TPatternPanelLayout out;
  out.ListGroup = QRect(QPoint(8, 8), listGroup);
  out.PropertiesGroup = QRect(QPoint(8 + listGroup.width() + 8, 8), propertiesGroup);
  // 24 is the 8 above the list group, the 8 between it and the grid, and the 8 below the grid.
  out.Grid = Rect(8, 8 + listGroup.height() + 8, panel.width() - 16,
                  panel.height() - listGroup.height() - 24);
  return out;
}

TSongPanelLayout LayoutSongPanel(QSize panel, QSize propertiesGroup) {
  TSongPanelLayout out;
  out.PropertiesGroup = QRect(QPoint(8, 8), propertiesGroup);
  out.PageControl = Rect(8, 8 + propertiesGroup.height() + 8, panel.width() - 16,
                         panel.height() - propertiesGroup.height() - 64);
  // The playtime group starts exactly where the page control ends, so the 64 taken from the page
  // control is 8 above it, 8 between, 40 for this group and 8 below.
  out.PlaytimeGroup = Rect(8, propertiesGroup.height() + out.PageControl.height() + 16,
                           out.PageControl.width(), 40);
  return out;
}

int CondensedStretch(int textWidth, int room) {
  // A zero text width would otherwise divide by zero, and no room at all goes straight to the
  // minimum. Example: text 300 wide in a room of 270 gives 90; in a room of 200 it gives 66,
  // raised to 80.
  if (textWidth <= 0 || textWidth <= room) return 100;
  if (room <= 0) return MinCaptionStretch;
  return std::max(MinCaptionStretch, room * 100 / textWidth);
}
