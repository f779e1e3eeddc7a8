// make-demo-kit: writes the synthesized demo drum kit as 16-bit 44100 Hz mono WAV files.
#include <sndfile.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "DrumSynth.h"

namespace {

void PrintHelp(std::FILE* out) {
  std::fprintf(out,
               "Usage: make-demo-kit OUTPUT_DIR\n\n"
               "Synthesizes Ruxbeat's demo drum kit into OUTPUT_DIR (16-bit, 44100 Hz, mono WAV)\n"
               "and writes a README.txt listing the files:\n\n");
  // Getting the names synthesizes the whole kit, so even the help text waits for every sound to be
  // rendered.
  for (const TDrumSynth::TSound& sound : TDrumSynth::Kit()) {
    std::fprintf(out, "  %-20s %s\n", sound.FileName.c_str(), sound.Description.c_str());
  }
  std::fprintf(out, "\nNumbered files are velocity layers: 1 is the softest, 3 the hardest.\n");
}

bool WriteWav(const std::filesystem::path& path, const std::vector<float>& frames) {
  SF_INFO info{};
  info.samplerate = TDrumSynth::SampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // On failure sf_open returns null, and sf_strerror(nullptr) reports the error of that last
  // failed open.
  SNDFILE* file = sf_open(path.string().c_str(), SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "make-demo-kit: cannot write %s: %s\n", path.string().c_str(),
                 sf_strerror(nullptr));
    return false;
  }
  // Clipping makes float samples beyond -1..1 clamp to the 16-bit limits instead of wrapping
  // around.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto count = static_cast<sf_count_t>(frames.size());
  // The file is closed even when the write comes up short; success needs every frame written and a
  // clean close.
  const bool ok = sf_writef_float(file, frames.data(), count) == count;
  return sf_close(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit codes: 0 for help, 2 for a wrong argument count, 1 for any file failure.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    PrintHelp(stdout);
    return 0;
  }
  if (argc != 2) {
    PrintHelp(stderr);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  // An existing directory is not an error; only a failure to create it stops the run.
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make-demo-kit: cannot create %s: %s\n", dir.string().c_str(),
                 error.message().c_str());
    return 1;
  }
  std::ofstream readme(dir / "README.txt");
  readme << "Ruxbeat demo kit: synthesized by make-demo-kit, 16-bit 44100 Hz mono WAV.\n"
            "Numbered files are velocity layers: 1 is the softest, 3 the hardest.\n\n";
  for (const TDrumSynth::TSound& sound : TDrumSynth::Kit()) {
    // The first WAV that fails ends the run with code 1 and leaves the files already written in
    // place.
    if (!WriteWav(dir / sound.FileName, sound.Frames)) return 1;
    readme << sound.FileName << "  " << sound.Description << "\n";
  }
  readme.close();
  // Checking the stream after close catches a README that could not be opened or written.
  if (!readme) {
    std::fprintf(stderr, "make-demo-kit: cannot write %s\n", (dir / "README.txt").string().c_str());
    return 1;
  }
  return 0;
}
