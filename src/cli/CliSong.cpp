#include "cli/CliSong.h"

#include <exception>

#include "audio/Prompt.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/StreamError.h"

namespace {

// Keeps the messages given while it is installed, and answers them the safe way.
class TCapturePrompt : public TPrompt {
 public:
  TCapturePrompt() : Previous(TPrompt::SetCurrent(this)) {}
  ~TCapturePrompt() override { TPrompt::SetCurrent(Previous); }
  TCapturePrompt(const TCapturePrompt&) = delete;
  TCapturePrompt& operator=(const TCapturePrompt&) = delete;

  TPromptAnswer Ask(const std::string& text, TPromptIcon, TPromptButtons buttons) override {
    Text += (Text.empty() ? "" : "\n") + text;
    return TPrompt::SafeAnswer(buttons);
  }

  std::string Text;

 private:
  TPrompt* Previous;
};

}  // namespace

TCliSongLoad LoadCliSong(TSong& song, const std::string& fileName) {
  TCliSongLoad result;
  TCapturePrompt prompt;
  try {
    if (TSongFile::Load(song, fileName, &result.MissingSamples) != 0) {
      result.Error = "Failed to load file!";
      return result;
    }
  } catch (const std::exception& error) {
    result.Error = error.what();
    return result;
  }
  result.Loaded = true;
  result.MissingMessage = prompt.Text;
  return result;
}
