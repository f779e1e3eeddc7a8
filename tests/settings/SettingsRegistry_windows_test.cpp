// On Windows the settings live in the registry of the current user, under the key and value
// names, with the types, that other tools (and a user with regedit) see there.
#include <windows.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <QtGlobal>

#include "settings/Settings.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t* const Key = L"Software\\Ruxbeat";

bool KeyExists() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, Key, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

// The type and the 32-bit number of a value; type 0 when the value is missing.
struct TValue {
  DWORD Type = 0;
  DWORD Number = 0;
};
TValue Read(const wchar_t* name) {
  TValue value;
  DWORD size = sizeof value.Number;
  if (::RegGetValueW(HKEY_CURRENT_USER, Key, name, RRF_RT_ANY, &value.Type, &value.Number, &size) !=
      ERROR_SUCCESS)
    return {};
  return value;
}

// What `reg query` (the registry tool every Windows and Wine has) prints for the key.
std::string RegQuery() {
  std::string out;
  FILE* pipe = ::_wpopen(L"reg query HKCU\\Software\\Ruxbeat", L"r");
  if (!pipe) return out;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) out += line;
  ::_pclose(pipe);
  return out;
}

class SettingsRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    qunsetenv("RUXBEAT_CONFIG_DIR");
    // The user's own settings are never touched: this runs only where there are none yet (a
    // fresh Wine prefix, a build machine).
    if (KeyExists()) GTEST_SKIP() << "HKCU\\Software\\Ruxbeat holds settings already";
    Settings = SettingsType{};
  }
  void TearDown() override {
    if (!IsSkipped()) ::RegDeleteTreeW(HKEY_CURRENT_USER, Key);
  }
};

TEST_F(SettingsRegistry, FirstStartCreatesTheKeyAndSavedValuesAreDwordsUnderTheirNames) {
  LoadSettings();
  EXPECT_TRUE(KeyExists());
  EXPECT_EQ(Settings, SettingsType{});

  Settings.Left = -12;  // on a second screen left of the first
  Settings.Width = 1000;
  Settings.Maximized = true;
  Settings.ExportSamplingRate = 3;
  Settings.UseFancyGraphics = false;
  Settings.SaveNumBackups = 2;
  const SettingsType saved = Settings;
  SaveSettings();

  const struct {
    const wchar_t* Name;
    DWORD Number;
  } expected[] = {
      {L"Left", static_cast<DWORD>(-12)},
      {L"Top", static_cast<DWORD>(saved.Top)},
      {L"Width", 1000},
      {L"Height", 771},
      {L"Maximized", 1},
      {L"ExportSamplingRate", 3},
      {L"ExportNumChannels", 1},
      {L"ExportBitDepth", 1},
      {L"ExportSplitByInstrument", 0},
      {L"ExportHumanizingValue", 0},
      {L"UpdatePatternPlayPosCursor", 1},
      {L"UseFancyGraphics", 0},
      {L"SaveNumBackups", 2},
  };
  for (const auto& value : expected) {
    const TValue stored = Read(value.Name);
    EXPECT_EQ(stored.Type, static_cast<DWORD>(REG_DWORD)) << value.Name;
    EXPECT_EQ(stored.Number, value.Number) << value.Name;
  }

  const std::string listing = RegQuery();
  EXPECT_NE(listing.find("HKEY_CURRENT_USER\\Software\\Ruxbeat"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Width    REG_DWORD    0x3e8"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Maximized    REG_DWORD    0x1"), std::string::npos) << listing;

  Settings = SettingsType{};
  LoadSettings();
  EXPECT_EQ(Settings, saved);
}

}  // namespace
