#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/DirectExportRunner.h"
#include "app/logic/FileChooser.h"
#include "app/logic/MainFormLogic.h"
#include "app/logic/MainFormView.h"
#include "audio/ScriptedPrompt.h"
#include "export/ExportLog.h"

namespace logic_test {

// Records what the logic told the window, in order.
class TRecordingView : public TMainFormView {
 public:
  TRecordingView() { Enabled.fill(true); }

  void CaptionChanged(const std::string& caption) override {
    Caption = caption;
    Calls.push_back("Caption " + caption);
  }
  void RefreshPatternList() override { Calls.push_back("PatternList"); }
  void RefreshPatternGrid() override { Calls.push_back("PatternGrid"); }
  void RefreshSongSequenceList() override { Calls.push_back("SongSequenceList"); }
  void RefreshInstrumentList() override { Calls.push_back("InstrumentList"); }
  void StepHandlerMoved(int patternIndex) override { StepPattern = patternIndex; }
  void EditingModeChanged(bool on) override {
    Editing = on;
    Calls.push_back(on ? "EditingOn" : "EditingOff");
  }
  void CommandEnabledChanged(TCommandId id, bool enabled) override {
    Enabled[static_cast<int>(id)] = enabled;
  }
  void CancelPendingCut() override { ++CancelledCuts; }
  void SequencePositionChanged() override { ++SequenceMoves; }
  void StatusMessage(const std::string& text) override { StatusMessages.push_back(text); }

  bool IsEnabled(TCommandId id) const { return Enabled[static_cast<int>(id)]; }

  std::vector<std::string> Calls;
  std::string Caption;
  std::array<bool, CommandCount> Enabled{};
  bool Editing = true;
  int StepPattern = -2;  // never told
  int CancelledCuts = 0;
  int SequenceMoves = 0;
  std::vector<std::string> StatusMessages;
};

// Answers file dialogs from a script (nothing left: cancelled) and keeps what was asked.
class TScriptedFiles : public TFileChooser {
 public:
  std::optional<std::string> Choose(const TRequest& request) override {
    Requests.push_back(request);
    if (Answers.empty()) return std::nullopt;
    std::optional<std::string> answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  std::deque<std::optional<std::string>> Answers;
  std::vector<TRequest> Requests;
};

class TMemoryLog : public TExportLog {
 public:
  void AddLine(const std::string& line) override { Lines.push_back(line); }
  void AppendToLast(const std::string& text) override {
    if (Lines.empty()) Lines.emplace_back();
    Lines.back() += text;
  }
  std::vector<std::string> Lines;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A mono 16-bit WAV at 44100 Hz: one full-scale click, then silence.
void WriteClick(const std::string& path, int frames = 64);

struct TWavFormat {
  int FormatTag = 0;  // 1 PCM, 3 float
  int Channels = 0;
  int Rate = 0;
  int Bits = 0;
};
// The "fmt " chunk of a WAV file; all zero when there is none.
TWavFormat ReadWavFormat(const std::string& path);

// A window's logic on a fresh new song, with scripted prompt and file dialogs, a direct export
// runner and a temporary folder.
class TLogicTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override;
  // A fresh logic, view, dialog script and folder (for the cases of a table).
  void Restart();
  // What the prompt was asked since the last Restart.
  std::vector<TScriptedPrompt::TQuestion> Asked() const;
  std::vector<std::string> AskedTexts() const;

  std::string Path(const std::string& name) const;
  TSong& Song() { return Logic->Song(); }
  // Toggles a single hit at `step` of track 0 of the current pattern, through the undo stack.
  void ToggleHit(int step, int velocity = 100);
  // The song as its file would hold it: equal bytes, equal songs.
  std::vector<std::uint8_t> SongBytes();
  // Saves a song of one pattern named `patternName` (and `patterns` patterns in all) at `path`.
  static void WriteSongFile(const std::string& path, const std::string& songName,
                            const std::string& patternName, int patterns = 1);
  // Saves through Save song as with `name` chosen in the dialog.
  void SaveAs(const std::string& name);

  TScriptedPrompt Prompt;
  std::size_t AskedBefore = 0;
  std::unique_ptr<QTemporaryDir> Dir;
  TRecordingView View;
  TScriptedFiles Files;
  TMemoryLog Log;
  TDirectExportRunner Runner{Log};
  std::unique_ptr<TMainFormLogic> Logic;
};

}  // namespace logic_test
