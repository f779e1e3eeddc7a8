#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/AudioTypes.h"

class TSampleData;

// The process-wide real-time audio engine: one output device, the samples loaded for it and
// up to a few hundred voices mixed in its callback.
//
// The output is chosen by a device string (by default from the environment variable
// RUXBEAT_AUDIO_DEVICE):
//   ""            the system's default output through PortAudio
//   "null"        no sound; the mixer still runs on a real-time clock as a device would pull it
//   "capture:PATH" like "null", and every block the device would play is written to the WAV
//                 file PATH (closed by Free)
//   "jack"        a running JACK server's speakers, through a JACK client of our own (the
//                 same as choosing JACK's "system" output from the list)
//   "jack:CLIENT" the audio inputs of that JACK client (no such client fails with
//                 TAudioError::Device, and OutputErrorText names those there are)
//   anything else a PortAudio output: an index, an exact name or a unique part of a name from
//                 ListOutputDevices() (engine/OutputDevices.h); no such device fails with
//                 TAudioError::Device. JACK's outputs there go through our own client too.
//
// On a PortAudio output, voices scheduled by time land on a straight line of frames from the
// moment Init returns (it waits until the device pulls steadily): see TDeviceClock.
//
// Samples can be loaded without an open output (they are then decoded for 44100 Hz stereo), so
// tools that only read songs need no device.
//
// Threads: every call may come from any thread. The mixing callback never locks, allocates,
// logs or touches files; voices reach it through a lock-free queue.
class TAudioEngine {
 public:
  static TAudioEngine& Instance();

  // The device string from RUXBEAT_AUDIO_DEVICE ("" when unset).
  static std::string DeviceChoiceFromEnvironment();

  // Opens the output at `sampleRate`, stereo, 32-bit float. False (with the error code set)
  // when the device cannot be opened or the output is already open.
  bool Init(const std::string& deviceChoice, int sampleRate = 44100);
  bool Init() { return Init(DeviceChoiceFromEnvironment()); }
  // Stops and closes the output. Loaded samples stay loaded.
  void Free();
  bool IsOpen() const;
  // Why the last Init failed, when the reason is more than its error code ("Cannot create file
  // out.wav: Permission denied"), or, after Free, why the capture file could not be completely
  // written. "" otherwise.
  std::string OutputErrorText() const;

  int SampleRate() const;  // of the output, or 44100 when not open
  int Channels() const;    // of the output, or 2 when not open
  // Frames between a voice being scheduled for "now" and it reaching the speaker.
  TFrame LatencyFrames() const;
  // Free hardware sample slots of the device (always 0: all mixing is in software).
  int FreeHardwareSamples() const { return 0; }

  // Decodes a whole file (WAV, MP3, OGG, FLAC...) for the output's rate and channel count.
  // At most `maxVoices` voices of it sound at once. 0 on failure (error code set, and
  // `whyNot`, when given, says why in a few words: see TSampleDecoder::Reason). A file loaded
  // before and unchanged since (same path, size and modification time) is not decoded again:
  // the new sample shares its audio, with a handle and voice limit of its own.
  TSampleHandle SampleLoad(const std::string& path, int maxVoices = 32,
                           std::string* whyNot = nullptr);
  // Loads audio made in memory (a built-in sound), converted to the output's rate and channel
  // count when they differ. 0 on failure (error code set).
  TSampleHandle SampleLoadData(std::shared_ptr<const TSampleData> data, int maxVoices = 32);
  bool SampleFree(TSampleHandle sample);
  // The decoded audio of a loaded sample, or null.
  std::shared_ptr<const TSampleData> SampleData(TSampleHandle sample) const;
  // How many voices of this sample sound (or are about to) right now.
  int SampleVoices(TSampleHandle sample) const;

  // Reserves a voice of a sample. 0 with NoChannel when the sample already sounds its
  // maximum number of times. A reserved voice that is never played is released when a
  // further voice of the sample would otherwise be refused and the request comes from the
  // thread that reserved it, or from any thread once it has lain unplayed for a second; and
  // when the sample is freed. So a voice between another thread's get-channel and play (a
  // hit of the playing song while a preview sounds) is never taken from it.
  // Freeing a sample stops its voices.
  TChannelHandle SampleGetChannel(TSampleHandle sample);
  bool ChannelSetVolume(TChannelHandle channel, float volume);
  // Starts a reserved voice. With a time, the voice starts at the output frame that
  // corresponds to that moment plus the constant output latency (sample-accurate
  // scheduling); without one, as soon as possible.
  bool ChannelPlay(TChannelHandle channel, std::optional<TClockTime> when = std::nullopt);
  // Starts a reserved voice at an absolute output frame (a frame already mixed: at once).
  bool ChannelPlayAtFrame(TChannelHandle channel, TFrame frame);

  // The moment a voice played with `when` (see ChannelPlay) reaches the output: that time plus
  // the output latency; without a time, as soon as the device plays the next block mixed. What
  // a MIDI note sent with the voice is timed to. `when` (or now) itself when not open.
  TClockTime OutputTime(std::optional<TClockTime> when) const;

  // On a JACK output: the server's frame count (as JACK counts, wrapping at 2^32) at which
  // the speakers play what is heard at `heardAt`; what a JACK MIDI port times a note by, to
  // strike with the sound on the very frame. Nothing on other outputs.
  std::optional<std::uint32_t> JackFrameHeardAt(TClockTime heardAt) const;
  // On a JACK output: the output frame that goes out on our ports at the server's frame
  // `jackFrame` (a note from a JACK MIDI input comes with one). Nothing on other outputs.
  std::optional<TFrame> FrameAtJackFrame(std::uint32_t jackFrame) const;
  // On a JACK output: when a voice was due that the speakers play at the server's frame
  // `jackFrame`: where a note the player struck to that sound belongs on the voices' time line.
  // It follows the frames our ports are pulled at, so a server that stalls moves it and the
  // sound alike. Nothing on other outputs.
  std::optional<TClockTime> DueTimeHeardAtJackFrame(std::uint32_t jackFrame) const;

  // Output frame mixed next by the device (0 when not open).
  TFrame CurrentFrame() const;
  // The output frame at which a voice scheduled for `time` starts (latency included).
  TFrame FrameForTime(TClockTime time) const;
  // Voices sounding right now, all samples together.
  int ActiveVoices() const;

  // The output's sound server has stopped (a JACK server that quit or was killed): nothing is
  // played any more, and the output has to be closed and opened again once the server is back.
  bool OutputLost() const;

  // How the time-to-frame line of a real output has fared since it opened (zeros on other
  // devices): the drift of the device's clock against ours, the line's rate correction (both
  // in parts per million), how often it had to jump after the device did, and how often the
  // device ran dry (it then plays silence, and everything after it sounds that much later).
  struct TClockReport {
    double DriftPpm = 0.0;
    double CorrectionPpm = 0.0;
    int Jumps = 0;
    int Underruns = 0;
  };
  TClockReport OutputClockReport() const;

  ~TAudioEngine();
  TAudioEngine(const TAudioEngine&) = delete;
  TAudioEngine& operator=(const TAudioEngine&) = delete;

 private:
  TAudioEngine();
  struct TImpl;
  std::unique_ptr<TImpl> Impl;
};
