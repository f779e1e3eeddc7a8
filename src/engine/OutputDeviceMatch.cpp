/*
 * Resolves a device string in up to three tries: a string that is wholly a decimal integer is
 * matched only by index; otherwise an exact name; and only when no name matches exactly, a
 * case-insensitive part of a name.
 */
#include "engine/OutputDeviceMatch.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

std::string Lower(std::string text) {
  // Each char passes through unsigned char because std::tolower on a negative char value is
  // undefined.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The one device `matches` accepts, or why there is none.
template <typename TPredicate>
TOutputDeviceMatch Single(const std::vector<TOutputDevice>& devices, TPredicate matches) {
  TOutputDeviceMatch result;
  for (const TOutputDevice& device : devices) {
    if (!matches(device)) continue;
    // A second match ends the scan with Ambiguous; no match at all leaves the default Unknown.
    if (result.Result == TOutputDeviceMatch::TResult::Found)
      return {TOutputDeviceMatch::TResult::Ambiguous, -1};
    result = {TOutputDeviceMatch::TResult::Found, device.Index};
  }
  return result;
}

}  // namespace

TOutputDeviceMatch MatchOutputDevice(const std::vector<TOutputDevice>& devices,
                                     const std::string& wanted) {
  if (wanted.empty()) return {};
  int index = -1;
  const auto [end, error] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), index);
  if (error == std::errc() && end == wanted.data() + wanted.size())
    return Single(devices, [index](const TOutputDevice& d) { return d.Index == index; });

  TOutputDeviceMatch exact =
      Single(devices, [&wanted](const TOutputDevice& d) { return d.Name == wanted; });
  // An ambiguous exact name is returned as it is and not retried as a part.
  if (exact.Result != TOutputDeviceMatch::TResult::Unknown) return exact;
  const std::string part = Lower(wanted);
  return Single(devices, [&part](const TOutputDevice& d) {
    return Lower(d.Name).find(part) != std::string::npos;
  });
}
