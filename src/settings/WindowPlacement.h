#pragma once

#include <QList>
#include <QRect>

// How much of a window must lie on one screen for the user to reach its caption and move it.
inline constexpr int MinVisibleWindowPart = 32;

// Where to put a window stored at `window`, given the rectangles of all screens and the work
// area of the primary screen. A window that shows at least MinVisibleWindowPart x
// MinVisibleWindowPart pixels on some screen stays where it is; one that lies off every screen
// (a monitor was unplugged, the store was edited) is centred on `primaryArea`, shrunk to fit
// it when larger. With no screen known the window stays where it is.
QRect PlaceOnScreens(const QRect& window, const QList<QRect>& screens, const QRect& primaryArea);
