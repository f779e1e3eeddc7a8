#include "engine/PortAudioSession.h"

#include <portaudio.h>

#include <mutex>

#ifdef RUXBEAT_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef RUXBEAT_HAVE_JACK
#include <jack/jack.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::mutex& SessionMutex() {
  static std::mutex mutex;
  return mutex;
}

#ifdef RUXBEAT_HAVE_ALSA
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif
#ifdef RUXBEAT_HAVE_JACK
void IgnoreJackMessage(const char*) {}
#endif

void SilenceSoundLibraries() {
#ifdef RUXBEAT_HAVE_ALSA
  snd_lib_error_set_handler(&IgnoreAlsaError);
#endif
#ifdef RUXBEAT_HAVE_JACK
  jack_set_error_function(&IgnoreJackMessage);
  jack_set_info_function(&IgnoreJackMessage);
#endif
}

// ALSA's plugins, loaded while PortAudio probes the devices, keep a few allocations they never
// free and are unloaded before the process ends, so a leak checker cannot even name them. Their
// allocations on this thread are not counted; ours are, everywhere else.
class TLeakCheckPause {
 public:
#if defined(__SANITIZE_ADDRESS__)
  TLeakCheckPause() {
    __lsan_disable();
  }
  ~TLeakCheckPause() {
    __lsan_enable();
  }
#endif
};

}  // namespace

TPortAudioSession::TPortAudioSession() {
  std::lock_guard lock(SessionMutex());
  static std::once_flag silenced;
  std::call_once(silenced, SilenceSoundLibraries);
  [[maybe_unused]] const TLeakCheckPause pause;
  IsStarted = Pa_Initialize() == paNoError;
}

TPortAudioSession::~TPortAudioSession() {
  std::lock_guard lock(SessionMutex());
  [[maybe_unused]] const TLeakCheckPause pause;
  if (IsStarted) Pa_Terminate();
}
