#pragma once

#include <vector>

#include "app/window/ActionEntry.h"

// Every command of the main window, in the order that decides which one a key belongs to.
const std::vector<TActionEntry>& MainActionTable();
