/*
 * Carries out the user's choice for each start-up snapshot in the candidate list the session owns.
 * Each action that succeeds erases its candidate, so the candidates after it move down one index.
 * Recover hands the snapshot's content and its held lock to a TRecoverySlot. SaveAs rebuilds a
 * song from the snapshot's bytes, saves it and then discards the snapshot; Discard removes the
 * files, and Later keeps them.
 */
#include "app/recovery/RecoverySession.h"

#include <QFileInfo>
#include <QLockFile>
#include <exception>

#include "app/recovery/RecoverySlot.h"
#include "engine/NativeFile.h"
#include "model/Song.h"
#include "model/SongFile.h"
#include "model/SongPaths.h"

TRecoverySession::TRecoverySession(std::vector<TRecoveryCandidate> candidates)
    : Candidates(std::move(candidates)) {}

TRecoverySession::~TRecoverySession() = default;

std::optional<TRecoverySession::TRecovered> TRecoverySession::Recover(int index) {
  // Readable goes through At, so an index out of range throws std::out_of_range before anything is
  // moved.
  if (!Readable(index)) return std::nullopt;
  TRecoveryCandidate& candidate = Candidates.at(static_cast<std::size_t>(index));
  // The content and the lock are moved out before the erase, so erasing the emptied candidate does
  // not let go of the lock: the new slot holds it from here on.
  TRecovered recovered{std::move(*candidate.Content),
                       std::make_unique<TRecoverySlot>(candidate.Path, std::move(candidate.Lock))};
  Candidates.erase(Candidates.begin() + index);
  return recovered;
}

bool TRecoverySession::SaveAs(int index, const std::string& fileName, int numBackups,
                              std::string& error) {
  if (!Readable(index)) return false;
  const TRecoveryCandidate& candidate = At(index);
  const TSnapshotFile::THeader& header = candidate.Content->Header;
  std::string folder;
  // Stored sample paths are resolved against the folder of the song file the snapshot belongs to,
  // ending in '/'; for a song never saved the folder stays empty.
  if (!header.SongFile.empty()) {
    folder = QFileInfo(QString::fromStdString(header.SongFile)).absolutePath().toStdString();
    if (folder.empty() || folder.back() != '/') folder += '/';
  }
  try {
    TSongFile::TContent content = TSongFile::Parse(candidate.Content->Song);
    // The samples are named, not loaded: the new file stores them relative to its own folder.
    for (int i = 0; i < content.Instruments.Count(); ++i) {
      for (int slot = 0; slot < SampleSlotCount; ++slot) {
        const std::string& stored = content.SamplePaths[static_cast<std::size_t>(i)][slot];
        content.Instruments[i]->NameSample(slot, ResolveStoredPath(stored, folder));
      }
    }
    TSong song;
    song.SetNumBackups(numBackups);
    TSongFile::MoveInto(std::move(content), song);
    if (song.SaveToFile(fileName) != 0) {
      error = "Failed to save file!";
      return false;
    }
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
  Discard(index);
  return true;
}

void TRecoverySession::Discard(int index) {
  TRecoveryCandidate& candidate = Candidates.at(static_cast<std::size_t>(index));
  TNativeFile::Remove(candidate.Path);
  TNativeFile::Remove(TSnapshotFile::TempName(candidate.Path));
  Candidates.erase(Candidates.begin() + index);  // lets go of the lock, removing it
}

void TRecoverySession::Later(int index) {
  Candidates.erase(Candidates.begin() + index);
}
