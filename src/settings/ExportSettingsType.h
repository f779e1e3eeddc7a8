#pragma once

#include <cstdint>
#include <string_view>

// One row of a choice table: what the options dialog shows, and what the row stands for.
struct ExportSettingsType {
  std::string_view Text;
  std::int32_t Value;
};
