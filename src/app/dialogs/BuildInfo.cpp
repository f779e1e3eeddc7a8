#include "app/dialogs/BuildInfo.h"

#include <portaudio.h>
#include <sndfile.h>
#include <soxr.h>
#include <QtGlobal>

#include "app/BuildDate.h"  // generated at build time

TBuildInfo BuildInfo() {
  return {RUXBEAT_VERSION, RUXBEAT_BUILD_DATE, RUXBEAT_WEB_URL, RUXBEAT_DONATE_URL};
}

namespace {

// "libsndfile-1.2.0" gives "1.2.0": the libraries put their own name in front.
std::string AfterPrefix(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : text;
}

std::string BeforeComma(const std::string& text) {
  return text.substr(0, text.find(','));
}

}  // namespace

std::vector<TLibraryCredit> LibraryCredits() {
  return {
      {"Qt", qVersion()},
      {"libsndfile", AfterPrefix(sf_version_string(), "libsndfile-")},
      {"libsoxr", AfterPrefix(soxr_version(), "libsoxr-")},
      // "PortAudio V19.6.0-devel, revision 396fe4b..." gives "V19.6.0-devel".
      {"PortAudio", BeforeComma(AfterPrefix(Pa_GetVersionText(), "PortAudio "))},
  };
}
