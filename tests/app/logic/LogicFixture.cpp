/*
 * Shared helpers for the logic tests: whole-file byte reads and writes through QFile, a generated
 * mono click WAV, a reader for a WAV's "fmt " chunk, and the TLogicTest fixture's methods. Restart
 * destroys the current logic, then rebuilds it on the same view, dialog script, log and runner
 * members after clearing them, with a new temporary folder that Path resolves names into. Prompt
 * is never reset, so Asked counts only the questions added after the mark Restart sets. SongBytes
 * serialises the song so that tests compare whole songs byte for byte.
 */
#include "LogicFixture.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>

#include "app/logic/PatternHitsCommand.h"
#include "model/Song.h"
#include "model/SongFile.h"

namespace logic_test {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // A file that cannot be opened reads as an empty vector instead of failing here.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = file.readAll();
  return {data.begin(), data.end()};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  QFile file(QString::fromStdString(path));
  // ASSERT_TRUE in a void helper returns only from this function, so the calling test carries on
  // after the failure is recorded.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path;
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

void WriteClick(const std::string& path, int frames) {
  QByteArray out;
  QDataStream stream(&out, QIODevice::WriteOnly);
  stream.setByteOrder(QDataStream::LittleEndian);
  auto tag = [&](const char* text) { stream.writeRawData(text, 4); };
  tag("RIFF");
  // The RIFF size counts the 36 header bytes after it plus 2 bytes per mono 16-bit frame, so the
  // default 64 frames gives 164.
  stream << quint32(36 + 2 * frames);
  tag("WAVE");
  tag("fmt ");
  // Chunk size 16, PCM tag 1, one channel, 44100 Hz, byte rate 88200, block align 2, 16 bits per
  // sample.
  stream << quint32(16) << quint16(1) << quint16(1) << quint32(44100) << quint32(44100 * 2)
         << quint16(2) << quint16(16);
  tag("data");
  stream << quint32(2 * frames);
  // Only the first sample is full scale, and every later one is silence.
  for (int i = 0; i < frames; ++i) stream << qint16(i == 0 ? 32767 : 0);
  WriteBytes(path, {out.begin(), out.end()});
}

TWavFormat ReadWavFormat(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  TWavFormat format;
  // Values are read little-endian, as RIFF stores them.
  auto u16 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8; };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  };
  // Anything shorter than the RIFF header, or not starting with "RIFF", yields the all-zero
  // format.
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF") return format;
  // The walk starts after the 12-byte "RIFF", size and "WAVE" header and steps over each chunk's
  // 8-byte tag and size.
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::string tag(bytes.begin() + at, bytes.begin() + at + 4);
    const std::uint32_t size = u32(at + 4);
    if (tag == "fmt " && at + 24 <= bytes.size()) {
      format.FormatTag = u16(at + 8);
      format.Channels = u16(at + 10);
      format.Rate = static_cast<int>(u32(at + 12));
      format.Bits = u16(at + 22);
      // For WAVE_FORMAT_EXTENSIBLE the real tag is the first two bytes of the SubFormat GUID, 24
      // bytes into the chunk data.
      if (format.FormatTag == 0xFFFE && at + 34 <= bytes.size()) format.FormatTag = u16(at + 32);
      return format;
    }
    // Odd-sized chunks carry one pad byte, so a size of 3 advances 12 bytes.
    at += 8 + size + (size & 1);
  }
  return format;
}

void TLogicTest::Restart() {
  // The old logic goes first, and its pending events are run before the view is replaced, so
  // nothing from the last run lands in the fresh records.
  Logic.reset();
  QCoreApplication::processEvents();
  View = TRecordingView();
  Files.Answers.clear();
  Files.Requests.clear();
  Log.Lines.clear();
  Dir = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(Dir->isValid());
  Logic = std::make_unique<TMainFormLogic>(View, Files, Runner);
  Logic->StartUp(std::nullopt);
  // The calls StartUp made are dropped, so tests see only what their own actions cause.
  View.Calls.clear();
  AskedBefore = Prompt.Questions().size();
}

std::vector<TScriptedPrompt::TQuestion> TLogicTest::Asked() const {
  const auto all = Prompt.Questions();
  // The min keeps the start inside the list if the prompt now holds fewer questions than the mark.
  return {all.begin() + static_cast<long>(std::min(AskedBefore, all.size())), all.end()};
}

std::vector<std::string> TLogicTest::AskedTexts() const {
  std::vector<std::string> texts;
  for (const auto& question : Asked()) texts.push_back(question.Text);
  return texts;
}

void TLogicTest::TearDown() {
  Logic.reset();
  // Events posted for the logic die with it; run whatever else is pending.
  QCoreApplication::processEvents();
}

std::string TLogicTest::Path(const std::string& name) const {
  return Dir->filePath(QString::fromStdString(name)).toStdString();
}

void TLogicTest::ToggleHit(int step, int velocity) {
  // The change goes through Push, so each toggle is one undo step on the current pattern.
  Logic->Push(new TPatternHitsCommand(*Logic, Logic->CurrentPattern(), "Toggle hit",
                                      [step, velocity](TDrumPattern& pattern) {
                                        TDrumTrack& track = *pattern.Tracks[0];
                                        if (track.Hits[step]) {
                                          track.ClearStep(step);
                                        } else {
                                          pattern.SetTrackSingleHit(0, step, velocity);
                                        }
                                      }));
}

std::vector<std::uint8_t> TLogicTest::SongBytes() {
  return TSongFile::ToBytes(Song());
}

void TLogicTest::WriteSongFile(const std::string& path, const std::string& songName,
                               const std::string& patternName, int patterns) {
  TSong song;
  song.Name = songName;
  for (int p = 0; p < patterns; ++p) {
    song.AddPattern();
    song.Patterns[p]->Name = p == 0 ? patternName : patternName + " " + std::to_string(p);
    song.Patterns[p]->AddTrack(0);
    // Pattern p gets one hit at step p with velocity 90 and a sequence entry at position p
    // repeated twice.
    song.Patterns[p]->SetTrackSingleHit(0, p, 90);
    song.InsertSequenceEntry(p, p, 2);
  }
  ASSERT_EQ(song.SaveToFile(path), 0) << path;
}

void TLogicTest::SaveAs(const std::string& name) {
  Files.Answers.push_back(Path(name));
  ASSERT_TRUE(Logic->SaveSongAs()) << name;
}

}  // namespace logic_test
