#pragma once

// What happens to the document, told by the main window's logic to whoever keeps a copy of
// it (the autosaver). Every call comes on the user-interface thread, after the change.
class TDocumentObserver {
 public:
  virtual ~TDocumentObserver() = default;
  // The song changed: an edit, an undo or a redo (the modified mark may have changed too).
  virtual void DocumentChanged() = 0;
  // The song was saved to its file; it now equals the file.
  virtual void DocumentSaved() = 0;
  // The user answered "No" to the question whether to save the changes.
  virtual void ChangesDiscarded() = 0;
  // The song was replaced: a new song, an opened file, a recovered song.
  virtual void DocumentReplaced() = 0;
};
