#pragma once

#include <string>
#include <vector>

#include "engine/OutputDevices.h"

// Which listed device a device string names: an index from the list, a name (exactly), or a
// part of one name (any case). Several devices of one name, or a part found in several names,
// name none of them.
struct TOutputDeviceMatch {
  enum class TResult { Found, Unknown, Ambiguous };
  TResult Result = TResult::Unknown;
  int Index = -1;  // the device's Index when Found
};

TOutputDeviceMatch MatchOutputDevice(const std::vector<TOutputDevice>& devices,
                                     const std::string& wanted);
