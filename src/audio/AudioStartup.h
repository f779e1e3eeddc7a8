#pragma once

#include <string>

// True when the output device offered free hardware sample slots at start-up. Our engine
// mixes everything in software, so it stays false; it is kept for code that asks.
extern bool HardwareMixing;

// Opens the audio output named by the environment (RUXBEAT_AUDIO_DEVICE). On failure shows
// the error through the current prompt and returns false; the caller then ends the program.
bool InitAudio();
// The same for an output named by `deviceSpec` (see TAudioEngine). When the engine knows more
// than an error code (a capture file that cannot be created, and why), the message says it.
bool InitAudio(const std::string& deviceSpec);

// Shows `text`, a line break and the engine's last error code of this thread in an error box.
void ShowAudioError(const std::string& text);
