#pragma once

#include "audio/ObjectList.h"
#include "model/DrumPattern.h"

// The song's owning list of patterns.
class TDrumPatterns : public TObjectList<TDrumPattern> {};
