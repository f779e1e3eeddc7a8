#pragma once

#include "settings/SettingsType.h"

// The program's settings for the whole run: defaults until LoadSettings reads the store.
extern SettingsType Settings;
