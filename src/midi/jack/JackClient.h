#pragma once

#include <jack/jack.h>

// Opens a client of a running JACK server (never starts one), with JACK's own messages
// silenced: without a server that is simply no MIDI. Null when there is no server.
jack_client_t* OpenQuietJackClient(const char* name);
