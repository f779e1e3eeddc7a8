#pragma once

#include <string>

#include <QRect>

// The per-user store of the settings: the key "Software\Ruxbeat" of the current user's registry
// on Windows; elsewhere the INI file Ruxbeat/Ruxbeat.ini in the user's configuration folder.
// When the environment variable RUXBEAT_CONFIG_DIR names a folder, the store is the INI file
// Ruxbeat/Ruxbeat.ini in that folder instead, on every platform (tests use this so they never
// touch the user's own settings).
//
// Store failures are silent: a store that cannot be opened or read makes a read return its
// default and a write do nothing.

// Reads every field of Settings; a value that is missing or unreadable keeps its default, and so
// does a Width or Height below 1. The default of Left and Top centres the window, at the size
// just read, on SettingsWorkArea(). Every value is then brought into its range
// (ClampedSettings), so the rest of the program never sees a row index that names no row.
void LoadSettings();
// Writes every field of Settings.
void SaveSettings();

// One value each: open the store, read or write, close it again. ReadRegInteger and the writes
// create the store when it is missing; ReadRegBool does not. A value that is not an integer
// reads as the default. Booleans are stored as the integers 0 and 1; any other integer reads
// as true.
int ReadRegInteger(const std::string& name, int defaultValue);
bool ReadRegBool(const std::string& name, bool defaultValue);
void WriteRegInteger(const std::string& name, int value);
void WriteRegBool(const std::string& name, bool value);
// Texts: a read does not create the store; a missing value reads as the default.
std::string ReadRegString(const std::string& name, const std::string& defaultValue);
void WriteRegString(const std::string& name, const std::string& value);

// The INI file of the store, or an empty string when the store is the Windows registry.
std::string SettingsFileName();

// The desktop area not covered by task bars on the primary screen; a FallbackWorkAreaWidth x
// FallbackWorkAreaHeight area at the origin when there is no GUI application or no screen.
QRect SettingsWorkArea();
