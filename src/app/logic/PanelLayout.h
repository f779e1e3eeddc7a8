#pragma once

#include <QRect>
#include <QSize>

// Placement of the main window's three panels and of what sits inside them, in logical pixels.
// Pure arithmetic: the window passes its measurements in and moves its widgets to the results.
// A size that would come out negative (a window smaller than its minimum) is 0.

struct TPanelLayoutInput {
  QSize Client;             // the window's client area
  int ToolBarBottom = 0;    // y just below the transport tool bar (its top + its height)
  int StatusBarHeight = 0;  // height of the status bar at the bottom of the client area
  QSize HitGroup{850, 92};  // the "Hit template" group
  bool HitPanelVisible = true;
  bool PatternPanelVisible = true;
  bool SongPanelVisible = true;
};

struct TPanelLayout {
  QRect HitPanel;
  QRect PatternPanel;
  QRect SongPanel;
};

// The hit template panel sits below the tool bars; the pattern panel fills the rest of the
// width; the song panel takes a quarter of the client width (at least 272) at the right, or the
// whole width when the pattern panel is hidden. Hidden panels still get a rectangle; they
// simply take no room from the others.
TPanelLayout LayoutPanels(const TPanelLayoutInput& input);

struct TPatternPanelLayout {
  QRect ListGroup;        // "Pattern list"
  QRect PropertiesGroup;  // "Pattern properties"
  QRect Grid;             // the pattern grid
};

// Inside the pattern panel (panel coordinates): the two groups side by side at the top, the
// grid below them.
TPatternPanelLayout LayoutPatternPanel(QSize panel, QSize listGroup = {242, 199},
                                       QSize propertiesGroup = {250, 199});

struct TSongPanelLayout {
  QRect PropertiesGroup;  // "Song properties"
  QRect PageControl;      // the "Song Sequence" and "Instruments" pages
  QRect PlaytimeGroup;    // "Song total playtime", 40 high
};

// Inside the song panel (panel coordinates).
TSongPanelLayout LayoutSongPanel(QSize panel, QSize propertiesGroup = {242, 76});

// Inside the hit template panel: the group at (8, 8).
inline QRect LayoutHitPanel(QSize hitGroup = {850, 92}) {
  return {QPoint(8, 8), hitGroup};
}

// The narrowest font stretch (percent) a caption is given to fit its room.
constexpr int MinCaptionStretch = 80;

// The font stretch (percent) at which a caption `textWidth` pixels wide fits in `room` pixels:
// 100 where it fits already, else as much narrower as it must be, but never below
// MinCaptionStretch (the captions are placed by pixel for Tahoma; a system whose Tahoma draws
// wider, as Wine's does, would otherwise cut them off or run them into their neighbours).
int CondensedStretch(int textWidth, int room);
