#include "model/SongFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cerrno>
#include <cstring>
#include <memory>

#include "audio/Prompt.h"
#include "model/FileSink.h"
#include "model/FileStreamExt.h"
#include "model/MemorySink.h"
#include "model/Song.h"
#include "model/SongPaths.h"
#include "model/StreamError.h"

namespace {

constexpr std::uint8_t Magic[4] = {'R', 'X', '1', '0'};

// The smallest record of each kind: a count that cannot fit in the rest of the file is
// refused before anything is allocated for it.
constexpr std::size_t MinInstrumentRecord = 4 + SampleSlotCount * 4 + 1 + 4 + 4 + 4;
constexpr std::size_t MinPatternRecord = 4 + 5 * 4;
constexpr std::size_t MinTrackRecord = 2 * 4;
constexpr std::size_t MinStepRecord = 4;
constexpr std::size_t SequenceEntryRecord = 2 * 4;

// Sets a flag for as long as it lives, also when an error passes through.
class TBusyGuard {
 public:
  explicit TBusyGuard(bool& flag) : Flag(flag) { Flag = true; }
  ~TBusyGuard() { Flag = false; }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

 private:
  bool& Flag;
};

// Removes a temporary file unless it was renamed into place.
class TTempFile {
 public:
  explicit TTempFile(std::string path) : Path(std::move(path)) {}
  ~TTempFile() {
    if (!Path.empty()) ::unlink(Path.c_str());
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  void Release() { Path.clear(); }

 private:
  std::string Path;
};

std::int32_t ReadCount(TFileStreamExt& in, const char* what, std::size_t minRecord,
                       std::int32_t maxCount) {
  const std::size_t at = in.Position();
  const std::int32_t count = in.ReadInteger();
  const std::string where =
      std::string(what) + " " + std::to_string(count) + " at byte " + std::to_string(at);
  if (count < 0 || count > maxCount) throw EStreamError(where + " is invalid");
  if (static_cast<std::size_t>(count) > in.Remaining() / minRecord) {
    throw EStreamError(where + " is more than the rest of the file holds");
  }
  return count;
}

void ReadTrack(TFileStreamExt& in, TDrumTrack& track, const TDrumInstruments& instruments) {
  const std::int32_t instrument = in.ReadInteger();
  track.Instrument =
      instrument >= 0 && instrument < instruments.Count() ? instruments[instrument] : nullptr;
  const std::int32_t steps = ReadCount(in, "step count", MinStepRecord, INT32_MAX);
  for (std::int32_t k = 0; k < steps; ++k) {
    if (in.ReadInteger() != 1) continue;  // an empty step or a continuation slot
    TDrumHit hit;
    hit.SetNumHits(in.ReadInteger());
    hit.SetPatternLength(in.ReadInteger());
    for (int& velocity : hit.Velocities) velocity = in.ReadInteger();
    // The track's own checks drop what does not fit: steps past its end, tuplets running
    // over it, bad velocities.
    if (hit.IsTuplet()) {
      track.SetTuplet(k, hit.NumHits, hit.PatternLength, hit.Velocities);
    } else {
      track.SetSingleHit(k, hit.Velocities[0]);
    }
  }
}

// "Cannot <what> <file>: <the system's reason>", from errno.
EStreamError FileSystemError(const std::string& what, const std::string& fileName) {
  const int error = errno;
  return EStreamError("Cannot " + what + " " + fileName + ": " + std::strerror(error), error);
}

// Best effort: the rename itself is on the disk only once its folder is.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Keeps up to `count` older versions of `fileName`, oldest as number 1, and moves the
// current file to the next free number. Results are ignored: a backup that cannot be made
// must not stop the save.
void RotateBackups(const std::string& fileName, int count) {
  auto exists = [](const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
  };
  if (count <= 0 || !exists(fileName)) return;
  int free = 1;
  while (free <= count && exists(TSongFile::BackupName(fileName, free))) ++free;
  if (free == count + 1) {
    const QString oldest = QString::fromStdString(TSongFile::BackupName(fileName, 1));
    // Where the desktop has no trash, the oldest backup is simply deleted.
    if (!QFile::moveToTrash(oldest)) QFile::remove(oldest);
    for (int i = 2; i <= count; ++i) {
      ::rename(TSongFile::BackupName(fileName, i).c_str(),
               TSongFile::BackupName(fileName, i - 1).c_str());
    }
    free = count;
  }
  ::rename(fileName.c_str(), TSongFile::BackupName(fileName, free).c_str());
}

std::string FolderOf(const QFileInfo& info) {
  std::string folder = info.absolutePath().toStdString();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

void TSongFile::Write(const TSong& song, TFileStreamExt& out) {
  out.WriteBytes(Magic, sizeof Magic);
  out.WriteString(song.Name);
  out.WriteInteger(song.InstrumentCount());
  for (const auto& instrument : song.Instruments) {
    out.WriteString(instrument->Name);
    for (const TSample& sample : instrument->Samples) {
      out.WriteString(StoredSamplePath(sample.FileName, song.Folder));
    }
    out.WriteByte(instrument->PickRandom ? 1 : 0);
    out.WriteInteger(instrument->Volume);
    out.WriteColor(instrument->Color);
    out.WriteInteger(instrument->MIDINote);
  }
  out.WriteInteger(song.PatternCount());
  for (const auto& pattern : song.Patterns) {
    out.WriteString(pattern->Name);
    out.WriteInteger(pattern->Tempo);
    out.WriteInteger(pattern->Beats);
    out.WriteInteger(pattern->BeatType);
    out.WriteInteger(pattern->StepsPerBeat);
    out.WriteInteger(pattern->TrackCount);
    for (int t = 0; t < pattern->TrackCount; ++t) {
      const TDrumTrack& track = *pattern->Tracks[t];
      out.WriteInteger(track.Instrument ? song.Instruments.IndexOf(track.Instrument) : -1);
      out.WriteInteger(track.StepCount);
      for (int s = 0; s < track.StepCount; ++s) {
        const TDrumHit* hit = track.Hits[s].get();
        // Continuation slots are rebuilt from their head when the file is read.
        if (!hit || hit->TupletStart != -1) {
          out.WriteInteger(0);
          continue;
        }
        out.WriteInteger(1);
        out.WriteInteger(hit->NumHits);
        out.WriteInteger(hit->PatternLength);
        for (int velocity : hit->Velocities) out.WriteInteger(velocity);
      }
    }
  }
  out.WriteInteger(song.SequenceLength);
  for (int i = 0; i < song.SequenceLength; ++i) {
    out.WriteInteger(song.Sequence[i].PatternIndex);
    out.WriteInteger(song.Sequence[i].Repeats);
  }
}

std::vector<std::uint8_t> TSongFile::ToBytes(const TSong& song) {
  TMemorySink sink;
  TFileStreamExt out(sink);
  Write(song, out);
  return std::move(sink.Bytes);
}

bool TSongFile::HasMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof Magic && std::memcmp(bytes.data(), Magic, sizeof Magic) == 0;
}

TSongFile::TContent TSongFile::Parse(std::span<const std::uint8_t> bytes) {
  TFileStreamExt in(bytes);
  std::uint8_t magic[sizeof Magic];
  in.ReadBytes(magic, sizeof magic);
  if (std::memcmp(magic, Magic, sizeof Magic) != 0) throw EStreamError("not a song file");

  TContent content;
  content.Name = in.ReadString();

  const std::int32_t instruments =
      ReadCount(in, "instrument count", MinInstrumentRecord, MaxRecords);
  for (std::int32_t i = 0; i < instruments; ++i) {
    auto instrument = std::make_unique<TDrumInstrument>();
    instrument->Name = in.ReadString();
    std::array<std::string, SampleSlotCount> paths;
    for (std::string& path : paths) path = in.ReadString();
    instrument->PickRandom = in.ReadByte() != 0;
    instrument->SetVolume(in.ReadInteger());
    instrument->Color = in.ReadColor();
    instrument->SetMIDINote(in.ReadInteger());
    content.Instruments.Add(std::move(instrument));
    content.SamplePaths.push_back(std::move(paths));
  }

  const std::int32_t patterns = ReadCount(in, "pattern count", MinPatternRecord, MaxRecords);
  for (std::int32_t p = 0; p < patterns; ++p) {
    auto pattern = std::make_unique<TDrumPattern>();
    pattern->Name = in.ReadString();
    pattern->SetTempo(in.ReadInteger());
    pattern->SetBeats(in.ReadInteger());
    pattern->SetBeatType(in.ReadInteger());
    pattern->SetStepsPerBeat(in.ReadInteger());
    const std::int32_t tracks =
        ReadCount(in, "track count", MinTrackRecord, TDrumPattern::MaxTracks);
    for (std::int32_t t = 0; t < tracks; ++t) {
      pattern->AddTrack(pattern->TrackCount);
      ReadTrack(in, *pattern->Tracks[t], content.Instruments);
    }
    content.Patterns.Add(std::move(pattern));
  }

  const std::int32_t length =
      ReadCount(in, "sequence length", SequenceEntryRecord, TSong::MaxSequenceLength);
  for (std::int32_t i = 0; i < length; ++i) {
    SequenceEntry entry;
    entry.PatternIndex = in.ReadInteger();
    entry.Repeats = in.ReadInteger();
    // An entry naming no pattern could not be played or exported; the rest of the song is
    // sound, so only the entry goes.
    if (entry.PatternIndex >= 0 && entry.PatternIndex < patterns) content.Sequence.push_back(entry);
  }
  return content;
}

std::vector<std::string> TSongFile::LoadSamples(TContent& content, const std::string& folder) {
  std::vector<std::string> missing;
  for (int i = 0; i < content.Instruments.Count(); ++i) {
    TDrumInstrument& instrument = *content.Instruments[i];
    for (int slot = 0; slot < SampleSlotCount; ++slot) {
      const std::string path =
          ResolveStoredPath(content.SamplePaths[static_cast<std::size_t>(i)][slot], folder);
      if (path.empty()) continue;
      bool loaded = false;
      if (!IsForeignAbsolutePath(path)) {
        const std::optional<std::string> found = FindIgnoringCase(path);
        loaded = found && instrument.LoadSample(slot, *found) == 0;
      }
      const std::string name = PathFileName(path);
      if (!loaded && !name.empty()) {
        const std::optional<std::string> found = FindIgnoringCase(folder + "drumsamples/" + name);
        loaded = found && instrument.LoadSample(slot, *found) == 0;
      }
      if (!loaded) missing.push_back(path);
    }
  }
  return missing;
}

void TSongFile::MoveInto(TContent&& content, TSong& song) {
  song.Clear(true);
  song.Name = std::move(content.Name);
  song.Instruments = std::move(content.Instruments);
  song.Patterns = std::move(content.Patterns);
  song.SequenceLength = static_cast<int>(content.Sequence.size());
  for (std::size_t i = 0; i < content.Sequence.size(); ++i) song.Sequence[i] = content.Sequence[i];
}

int TSongFile::Save(TSong& song, const std::string& fileName) {
  if (song.FileBusy || song.Playing) return -1;
  if (fileName.empty() && song.FileName.empty()) return -1;
  TBusyGuard busy(song.FileBusy);
  if (!fileName.empty()) {
    const QFileInfo info(QString::fromStdString(fileName));
    song.Folder = FolderOf(info);
    song.FileName = info.absoluteFilePath().toStdString();
  }
  QDir::setCurrent(QString::fromStdString(song.Folder));
  const std::string& target = song.FileName;

  // A read-only song file stays as it is, as it would where files are written in place.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    throw FileSystemError("write", target);
  }

  std::string tempName;
  std::unique_ptr<TFileSink> sink;
  for (int attempt = 0; !sink; ++attempt) {
    tempName =
        target + ".~saving" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + "~";
    try {
      sink = std::make_unique<TFileSink>(tempName, target);
    } catch (const EStreamError& error) {
      if (error.SystemError != EEXIST || attempt >= 100) throw;
    }
  }
  TTempFile temp(tempName);
  TFileStreamExt out(*sink);
  Write(song, out);
  sink->Commit();

  RotateBackups(target, song.NumBackups);
  if (::rename(tempName.c_str(), target.c_str()) != 0) {
    throw FileSystemError("write", target);
  }
  temp.Release();
  SyncFolder(song.Folder);
  return 0;
}

std::vector<std::uint8_t> TSongFile::ReadFile(const std::string& fileName) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileSystemError("open", fileName);
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw FileSystemError("read", fileName);
  if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    throw FileSystemError("read", fileName);
  }
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > MaxFileSize) {
    throw EStreamError(fileName + ": the file is too large to be a song file");
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileSystemError("read", fileName);
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > MaxFileSize) {
      throw EStreamError(fileName + ": the file is too large to be a song file");
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

int TSongFile::Load(TSong& song, const std::string& fileName, std::vector<std::string>* missing) {
  if (song.FileBusy || song.Playing) return -1;
  TBusyGuard busy(song.FileBusy);
  const std::vector<std::uint8_t> bytes = ReadFile(fileName);
  if (bytes.size() >= sizeof Magic && !HasMagic(bytes)) return -1;

  TContent content;
  try {
    content = Parse(bytes);
  } catch (const EStreamError& error) {
    throw EStreamError(fileName + ": " + error.what());
  }

  const QFileInfo info(QString::fromStdString(fileName));
  const std::string folder = FolderOf(info);
  QDir::setCurrent(QString::fromStdString(folder));
  const std::vector<std::string> notLoaded = LoadSamples(content, folder);
  if (!notLoaded.empty()) {
    std::string list;
    for (const std::string& path : notLoaded) list += (list.empty() ? "" : "; ") + path;
    TPrompt::Current().Ask("Failed to load the following samples: \r\r" + list, TPromptIcon::Error,
                           TPromptButtons::Ok);
  }
  if (missing) *missing = notLoaded;

  MoveInto(std::move(content), song);
  song.Folder = folder;
  song.FileName = info.absoluteFilePath().toStdString();
  return 0;
}

std::string TSongFile::BackupName(const std::string& fileName, int number) {
  return fileName + ".~" + std::to_string(number) + "~";
}

int TSong::SaveToFile(const std::string& fileName) {
  return TSongFile::Save(*this, fileName);
}

int TSong::LoadFromFile(const std::string& fileName) {
  return TSongFile::Load(*this, fileName);
}
