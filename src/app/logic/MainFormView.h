#pragma once

#include <string>

#include "app/logic/CommandId.h"

// What the application logic asks of the main window. Every call comes on the user-interface
// thread. The defaults do nothing, so a test overrides only what it watches.
class TMainFormView {
 public:
  virtual ~TMainFormView() = default;

  // The caption text, exactly as it should read. Pass it through WindowTitleText (Caption.h)
  // before setWindowTitle: a song name may hold Qt's "[*]" placeholder.
  virtual void CaptionChanged(const std::string& /*caption*/) {}
  // The four views, each specified with its panel. After the song is replaced the logic calls
  // CaptionChanged, then these in the order declared here.
  virtual void RefreshPatternList() {}
  virtual void RefreshPatternGrid() {}
  virtual void RefreshSongSequenceList() {}
  virtual void RefreshInstrumentList() {}

  // The pattern whose steps move the play cursor is now `patternIndex` (-1: none). The window
  // keeps one permanent step forwarder per pattern and only changes which one it listens to,
  // so no handler is moved while the timer thread may be raising it.
  virtual void StepHandlerMoved(int /*patternIndex*/) {}
  // The editing mode changed (check the toggle, repaint the selection colour).
  virtual void EditingModeChanged(bool /*on*/) {}
  // One command's enabled state changed; the window sets its QAction or widget to match.
  virtual void CommandEnabledChanged(TCommandId /*id*/, bool /*enabled*/) {}
  // A pending cut of the hit clipboard must be cancelled (the song's hits are replaced).
  virtual void CancelPendingCut() {}
  // The song's sequence position changed (posted from the timer thread, read it now).
  virtual void SequencePositionChanged() {}
  // Playback has stopped and editing is unlocked again.
  virtual void PlaybackEnded() {}
  // Something the user should know that needs no answer, for the status bar.
  virtual void StatusMessage(const std::string& /*text*/) {}
};
