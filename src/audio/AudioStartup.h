#pragma once

#include <string>

// True when the output device offered free hardware sample slots at start-up. Our engine
// mixes everything in software, so it stays false; it is kept for code that asks.
extern bool HardwareMixing;

// Opens the audio output: the one named by the environment variable RUXBEAT_AUDIO_DEVICE when
// it is set (see TAudioEngine for its forms), else the one stored in the settings under
// "OutputDevice" (empty: the system's default). A stored device that is no longer there gives
// way to the default. On failure shows the error through the current prompt (with a hint when
// no device has the name asked for) and returns false; the caller then ends the program.
// Prints nothing when it succeeds.
bool InitAudio();
// The same for an output named by `deviceChoice` (see TAudioEngine). When the engine knows more
// than an error code (a capture file that cannot be created, and why), the message says it.
bool InitAudio(const std::string& deviceChoice);

// Closes the output and opens the one InitAudio would again, without a word: for an output
// whose server stopped and may be back. Unlike at start-up there is no giving way to the
// default: sound would move to a device the user did not choose. False while it cannot be
// opened.
bool ReopenAudio();

// Shows `text`, a line break and the engine's last error code of this thread in an error box,
// then `hint` on a line of its own when there is one.
void ShowAudioError(const std::string& text, const std::string& hint = {});
