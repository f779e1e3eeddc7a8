/*
 * Loads a song for a command of ruxbeat-cli while a capturing prompt is installed, so every
 * message the loader would have shown is collected as text instead. The load's outcome, the
 * missing samples and that text are returned together in one TCliSongLoad for the command to print
 * where it chooses.
 */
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
  // The prompt that was current is kept and put back by the destructor, so instances must end in
  // the reverse order they began.
  TCapturePrompt() : Previous(TPrompt::SetCurrent(this)) {}
  ~TCapturePrompt() override { TPrompt::SetCurrent(Previous); }
  TCapturePrompt(const TCapturePrompt&) = delete;
  TCapturePrompt& operator=(const TCapturePrompt&) = delete;

  // Messages are joined with newlines in the order they came; each question gets
  // TPrompt::SafeAnswer for the buttons it offered.
  TPromptAnswer Ask(const std::string& text, TPromptIcon, TPromptButtons buttons) override {
    Text += (Text.empty() ? "" : "\n") + text;
    return TPrompt::SafeAnswer(buttons);
  }

  std::string Text;

 private:
  TPrompt* Previous;
};

}  // namespace

TCliSongLoad LoadCliSong(TSong& song, const std::string& fileName, bool describeOnly) {
  TCliSongLoad result;
  TCapturePrompt prompt;
  std::vector<TSongFile::TMissingSample> missing;
  try {
    // A nonzero status means the reader found no song file at all.
    if (TSongFile::Load(
            song, fileName, &missing,
            describeOnly ? TSongFile::TSampleUse::Describe : TSongFile::TSampleUse::Play) != 0) {
      // Named as the reader names the file in its own messages.
      result.Error = fileName + ": not a song file";
      return result;
    }
  } catch (const std::exception& error) {
    result.Error = error.what();
    return result;
  }
  // Paths and reasons are pushed in step, so index i of one vector matches index i of the other.
  for (const TSongFile::TMissingSample& sample : missing) {
    result.MissingSamples.push_back(sample.Path);
    result.MissingReasons.push_back(sample.Reason);
  }
  result.Loaded = true;
  // The captured text is kept only after a successful load; on either failure it is dropped with
  // the prompt.
  result.MissingMessage = prompt.Text;
  return result;
}
