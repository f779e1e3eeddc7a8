#include "model/RuxbeatGlobal.h"

#include <cctype>
#include <cmath>
#include <cstdio>

std::string FormatPlaytime(double seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  constexpr double secondsPerDay = 86400;
  // nearbyint follows the default rounding mode, which rounds halves to even.
  double whole = std::fmod(std::nearbyint(seconds), secondsPerDay);
  if (whole < 0) whole += secondsPerDay;
  const int total = static_cast<int>(whole);  // 0 .. 86399
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", total / 3600, total / 60 % 60, total % 60);
  return text;
}

int ClampVelocity(int velocity) {
  if (velocity < 0) return 0;
  if (velocity > 127) return 127;
  return velocity;
}

int VelocityFromText(const std::string& text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto isSpace = [&](std::size_t k) { return std::isspace(static_cast<unsigned char>(text[k])); };
  while (i < n && isSpace(i)) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t firstDigit = i;
  // Saturate while reading: anything beyond 127 clamps the same, so a long number must not
  // overflow on the way.
  long value = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    if (value <= 1000) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == firstDigit) return 0;
  while (i < n && isSpace(i)) ++i;
  if (i != n) return 0;
  return ClampVelocity(static_cast<int>(negative ? -value : value));
}
