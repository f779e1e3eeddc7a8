/*
 * Defines the one program-wide Settings object declared in Settings.h.
 */
#include "settings/Settings.h"

SettingsType Settings;
