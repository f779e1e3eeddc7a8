#pragma once

#include <string>

// Small helpers shared by the model, the editor and the lists.

// A duration in seconds as h:mm:ss, rounded to the nearest second (halves to even) and wrapped
// at 24 hours: 125.4 gives "0:02:05".
std::string FormatPlaytime(double seconds);

// A velocity held to 0..127.
int ClampVelocity(int velocity);

// The text read as a decimal integer (0 when it is not one), held to 0..127.
int VelocityFromText(const std::string& text);
