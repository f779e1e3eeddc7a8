#pragma once

#include <QFont>
#include <QString>

// The three type faces the program draws with. Windows has them; elsewhere they are resolved to
// fonts with the same metrics: "Arial" as Liberation Sans, "Arial Narrow" as Liberation Sans
// Narrow, and "Tahoma" from wine's fonts folder.

// Where the system lacks Tahoma, registers it (regular and bold) from wine's fonts folder as
// application fonts. Safe to
// call more than once and from any thread after the QGuiApplication exists; MakeFont calls it.
// False when the files are missing (Tahoma then falls back to the system's sans serif).
bool RegisterFonts();

// A font of the named face at a size in logical pixels. "Arial", "Arial Narrow" and "Tahoma"
// are mapped as above; any other family is passed through.
QFont MakeFont(const QString& family, int pixelSize, bool bold = false);

// The window's own font: Tahoma, 11 pixels high.
QFont WindowFont();

// The pixel height of a size in points on a 96 dpi screen, rounded: 7 pt = 9 px, 8 pt = 11 px,
// 10 pt = 13 px.
int PointsToPixels(int points);

// The real family a face name is drawn with ("Arial" -> "Liberation Sans").
QString ResolveFamily(const QString& family);
