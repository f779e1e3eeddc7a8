#include "model/SongFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "audio/Prompt.h"
#include "engine/AudioEngine.h"
#include "engine/NativeFile.h"
#include "engine/SampleDecoder.h"
#include "model/FileSink.h"
#include "model/FileSteps.h"
#include "model/FileStreamExt.h"
#include "model/FolderListings.h"
#include "model/MemorySink.h"
#include "model/Song.h"
#include "model/SongPaths.h"
#include "model/StreamError.h"
#include "model/Trash.h"

namespace fs = std::filesystem;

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
    if (!Path.empty()) TNativeFile::Remove(Path);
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
  TNativeFile::SyncFolder(folder);
}

bool Exists(const std::string& path) {
  return TNativeFile::Exists(path);
}

// A rename that announces itself first (see TFileSteps).
bool Rename(const std::string& from, const std::string& to) {
  TFileSteps::Step("rename " + from + " to " + to);
  return TNativeFile::Rename(from, to) == 0;
}

// "<fileName>.~saving<pid>-<attempt>~": the temporary files of a save.
std::string TempName(const std::string& fileName, long pid, int attempt) {
  return fileName + ".~saving" + std::to_string(pid) + "-" + std::to_string(attempt) + "~";
}

// Creates a temporary file beside `fileName` under a name no other file has.
std::unique_ptr<TFileSink> CreateTemp(const std::string& fileName, std::string& tempName) {
  for (int attempt = 0;; ++attempt) {
    tempName = TempName(fileName, TNativeFile::ProcessId(), attempt);
    try {
      return std::make_unique<TFileSink>(tempName, fileName);
    } catch (const EStreamError& error) {
      if (error.SystemError != EEXIST || attempt >= 100) throw;
    }
  }
}

// The process id in the name of a save's temporary file of `fileName`, or 0.
long LeftoverPid(const std::string& name, const std::string& fileName) {
  const std::string prefix = fileName + ".~saving";
  if (name.size() <= prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0 ||
      name.back() != '~') {
    return 0;
  }
  const std::string rest = name.substr(prefix.size(), name.size() - prefix.size() - 1);
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return 0;
  auto digits = [](const std::string& text) {
    return text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1)) || dash > 9) return 0;
  return std::stol(rest.substr(0, dash));
}

// Removes the temporary files that saves of `target` left behind when they were killed: those
// whose process is gone. A running save of another process keeps its file.
void RemoveLeftovers(const fs::path& target) {
  const std::string fileName = TNativeFile::NameOf(target.filename());
  std::error_code error;
  for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end;
       it.increment(error)) {
    const long pid = LeftoverPid(TNativeFile::NameOf(it->path().filename()), fileName);
    if (pid <= 0 || pid == TNativeFile::ProcessId() || !TNativeFile::ProcessGone(pid)) continue;
    const std::string name = TNativeFile::NameOf(it->path());
    if (!TNativeFile::IsRegularFile(name)) continue;
    TFileSteps::Step("remove " + name);
    TNativeFile::Remove(name);
  }
}

// Puts a copy of the song file under the name `backup` while the file itself stays: a hard
// link where the disk has them, else a flushed copy renamed into place.
void KeepCopy(const std::string& fileName, const std::string& backup) {
  TFileSteps::Step("link " + fileName + " to " + backup);
  if (TNativeFile::HardLink(fileName, backup) == 0 || errno == EEXIST) return;
  try {
    const std::vector<std::uint8_t> bytes = TSongFile::ReadFile(fileName);
    std::string tempName;
    std::unique_ptr<TFileSink> sink = CreateTemp(fileName, tempName);
    TTempFile temp(tempName);
    sink->Write(bytes.data(), bytes.size());
    sink->Commit();
    if (Rename(tempName, backup)) temp.Release();
  } catch (const EStreamError&) {
    // No backup this time; the save itself goes on.
  }
}

// What the status bar says when the trash refused `kept` old backups of `fileName`.
std::string KeptNotice(const std::string& fileName, std::size_t kept, bool backedUp) {
  const std::string name = TNativeFile::NameOf(TNativeFile::PathOf(fileName).filename());
  std::string notice = "The " + TTrash::Name() + " refused ";
  notice += kept == 1 ? "the oldest backup of " + name + ": it was kept"
                      : std::to_string(kept) + " old backups of " + name + ": they were kept";
  if (!backedUp) notice += ", and the version just replaced has no backup";
  return notice;
}

// Keeps up to `count` older versions of `fileName` as backups 1 (oldest) to `count`, the file
// itself becoming the newest. The file stays in place throughout, and every step leaves the
// backups in age order: the oldest goes first, the rest move down one number at a time into
// the lowest free numbers, and the copy of the file is added above them. An interrupted
// rotation thus leaves at most one gap, which the next one closes. Failures are ignored: a
// backup that cannot be made must not stop the save.
//
// Old backups go to the trash only. One it refuses (Windows' Recycle Bin does on many USB
// sticks and network drives) is an old version of the user's work and is never deleted for
// good: it keeps its number, the rotation skips it and takes the next oldest, and when only
// such backups are left no new one is made. Returns what to tell the user ("" for nothing).
std::string RotateBackups(const std::string& fileName, int count) {
  if (count <= 0 || !Exists(fileName)) return {};
  std::vector<int> present;
  for (int i = 1; i <= count; ++i) {
    if (Exists(TSongFile::BackupName(fileName, i))) present.push_back(i);
  }
  // A save stopped just before its last rename left the song file linked as its newest
  // backup already.
  if (!present.empty() &&
      TNativeFile::SameFile(fileName, TSongFile::BackupName(fileName, present.back()))) {
    return {};
  }
  std::vector<int> kept;  // numbers of the backups the trash refused
  std::size_t first = 0;  // present[..first) are gone or kept
  auto full = [&] {
    return kept.size() + (present.size() - first) >= static_cast<std::size_t>(count);
  };
  while (first < present.size() && full()) {
    const int number = present[first++];
    const std::string oldest = TSongFile::BackupName(fileName, number);
    TFileSteps::Step("remove " + oldest);
    if (!TTrash::MoveToTrash(oldest) && Exists(oldest)) kept.push_back(number);
  }
  const bool room = !full();
  const std::string notice = kept.empty() ? std::string() : KeptNotice(fileName, kept.size(), room);
  if (!room) return notice;
  int next = 1;
  auto skipKept = [&] {
    while (std::find(kept.begin(), kept.end(), next) != kept.end()) ++next;
  };
  for (std::size_t k = first; k < present.size(); ++k, ++next) {
    skipKept();
    if (present[k] == next) continue;
    if (!Rename(TSongFile::BackupName(fileName, present[k]), TSongFile::BackupName(fileName, next)))
      return notice;
  }
  skipKept();
  KeepCopy(fileName, TSongFile::BackupName(fileName, next));
  return notice;
}

// The full path of `fileName` as the file system's bytes (no conversion through text, so names
// that are not valid UTF-8 stay as they are).
fs::path FullPath(const std::string& fileName) {
  std::error_code error;
  fs::path full = fs::absolute(TNativeFile::PathOf(fileName), error);
  if (error) full = TNativeFile::PathOf(fileName);
  return full.lexically_normal();
}

std::string FolderOf(const fs::path& full) {
  std::string folder = TNativeFile::NameOf(full.parent_path());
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

std::vector<TSongFile::TMissingSample> TSongFile::LoadSamples(TContent& content,
                                                              const std::string& folder,
                                                              TSampleUse use) {
  // Each distinct file is looked at once per load, however many slots name it, and each folder
  // listed once however many paths it is searched for.
  TFolderListings listings;
  std::map<std::string, std::string> probed;  // path -> why it failed ("" when it is fine)
  TSampleDecoder prober(TAudioEngine::Instance().SampleRate(), TAudioEngine::Instance().Channels());
  // Takes `path` into the slot; an empty result on success, else why not.
  auto take = [&](TDrumInstrument& instrument, int slot, const std::string& path) {
    if (use == TSampleUse::Play) {
      std::string whyNot;
      if (instrument.LoadSample(slot, path, &whyNot) == 0) return std::string();
      return whyNot.empty() ? std::string("not loaded") : whyNot;
    }
    auto known = probed.find(path);
    if (known == probed.end())
      known = probed.emplace(path, prober.Probe(path) ? std::string() : prober.Reason()).first;
    if (known->second.empty()) instrument.NameSample(slot, path);
    return known->second;
  };
  std::vector<TMissingSample> missing;
  for (int i = 0; i < content.Instruments.Count(); ++i) {
    TDrumInstrument& instrument = *content.Instruments[i];
    for (int slot = 0; slot < SampleSlotCount; ++slot) {
      const std::string path =
          ResolveStoredPath(content.SamplePaths[static_cast<std::size_t>(i)][slot], folder);
      if (path.empty()) continue;
      // Why the file named first failed, when it was there at all; else why the one in
      // drumsamples failed, when that was there.
      std::string reason;
      if (!IsForeignAbsolutePath(path)) {
        if (const std::optional<std::string> found = FindIgnoringCase(path, &listings)) {
          reason = take(instrument, slot, *found);
          if (reason.empty()) continue;
        }
      }
      const std::string name = PathFileName(path);
      if (!name.empty()) {
        const std::optional<std::string> found =
            FindIgnoringCase(folder + "drumsamples/" + name, &listings);
        if (found) {
          const std::string second = take(instrument, slot, *found);
          if (second.empty()) continue;
          if (reason.empty()) reason = second;
        }
      }
      missing.push_back({path, reason.empty() ? "not found" : reason});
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
  song.SaveNotice.clear();
  if (!fileName.empty()) {
    const fs::path full = FullPath(fileName);
    song.Folder = FolderOf(full);
    song.FileName = TNativeFile::NameOf(full);
  }
  const std::string& target = song.FileName;

  // A read-only song file stays as it is, as it would where files are written in place.
  if (TNativeFile::IsReadOnly(target)) {
    throw FileSystemError("write", target);
  }
  RemoveLeftovers(TNativeFile::PathOf(target));

  // The song's own name holds the old version until the new one, complete and on the disk,
  // replaces it in one rename.
  std::string tempName;
  std::unique_ptr<TFileSink> sink = CreateTemp(target, tempName);
  TTempFile temp(tempName);
  TFileStreamExt out(*sink);
  Write(song, out);
  sink->Commit();

  song.SaveNotice = RotateBackups(target, song.NumBackups);
  if (!Rename(tempName, target)) throw FileSystemError("write", target);
  temp.Release();
  SyncFolder(song.Folder);
  return 0;
}

std::vector<std::uint8_t> TSongFile::ReadFile(const std::string& fileName) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that never comes.
  const int fd = TNativeFile::OpenForReading(fileName);
  if (fd < 0) throw FileSystemError("open", fileName);
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
  if (TNativeFile::IsFolder(fd)) {
    errno = EISDIR;
    throw FileSystemError("read", fileName);
  }
  // Devices, FIFOs and sockets could block or never end.
  const auto stamp = TNativeFile::StampOf(fd);
  if (!stamp) throw EStreamError("Cannot read " + fileName + ": not a file");
  if (static_cast<std::uint64_t>(stamp->Size) > MaxFileSize) {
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

int TSongFile::Load(TSong& song, const std::string& fileName, std::vector<TMissingSample>* missing,
                    TSampleUse use) {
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

  const fs::path full = FullPath(fileName);
  const std::string folder = FolderOf(full);
  const std::vector<TMissingSample> notLoaded = LoadSamples(content, folder, use);
  if (!notLoaded.empty()) {
    std::string list;
    for (const TMissingSample& sample : notLoaded) list += (list.empty() ? "" : "; ") + sample.Path;
    TPrompt::Current().Ask("Failed to load the following samples: \r\r" + list, TPromptIcon::Error,
                           TPromptButtons::Ok);
  }
  if (missing) *missing = notLoaded;

  MoveInto(std::move(content), song);
  song.Folder = folder;
  song.FileName = TNativeFile::NameOf(full);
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
