#pragma once

#include "audio/DrumInstrument.h"
#include "audio/ObjectList.h"

// The song's owning list of instruments.
class TDrumInstruments : public TObjectList<TDrumInstrument> {};
