// Which command a key runs: every key of the command table reaches its action and no other,
// and a disabled action's key runs nothing.
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "MainFormFixture.h"
#include "app/grid/PatternGrid.h"
#include "app/logic/MainFormLogic.h"
#include "app/panels/HitTemplatePanel.h"
#include "app/panels/InstrumentListView.h"
#include "app/panels/PatternListView.h"
#include "app/panels/PatternPanel.h"
#include "app/panels/SongPanel.h"
#include "app/panels/SongSequenceList.h"
#include "model/Song.h"

namespace {

struct KeyCase {
  QKeyCombination Key;
  const char* Action;
};

class MainFormKeys : public MainFormFixture {};

TEST_F(MainFormKeys, CtrlPRunsResumePatternOnly) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  const auto triggered = Triggered([&] { Press(Qt::CTRL | Qt::Key_P); });
  EXPECT_EQ(triggered, std::vector<std::string>{"ResumePattern"});
  EXPECT_TRUE(window.Song().Playing);
  EXPECT_TRUE(ActionOf("PlayPattern").shortcuts().isEmpty());
  window.Logic().Stop();
}

// Keys whose action does its work in later panels or changes nothing here, so each press
// starts from the same state.
TEST_F(MainFormKeys, EveryKeyReachesItsOwnActionOnly) {
  Open();
  const KeyCase cases[] = {
      {Qt::CTRL | Qt::Key_Delete, "DeleteSelection"},
      {Qt::CTRL | Qt::Key_X, "CutSelection"},
      {Qt::CTRL | Qt::Key_C, "CopySelection"},
      {Qt::CTRL | Qt::Key_V, "PasteSelection"},
      {Qt::CTRL | Qt::Key_A, "SelectAll"},
      {Qt::ALT | Qt::Key_S, "FillSelectionSingleHits"},
      {Qt::ALT | Qt::Key_T, "FillSelectionTuplets"},
      {Qt::ALT | Qt::Key_Equal, "IncreaseVelocity"},
      {Qt::ALT | Qt::Key_Plus, "IncreaseVelocity"},
      {Qt::ALT | Qt::SHIFT | Qt::Key_Plus, "IncreaseVelocity"},
      {QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Slash), "DecreaseVelocity"},
      {Qt::ALT | Qt::Key_Slash, "DecreaseVelocity"},
      {Qt::ALT | Qt::Key_Minus, "DecreaseVelocity"},
      {Qt::Key_F9, "TemplateSwitchToSingles"},
      {Qt::Key_F10, "TemplateSwitchToTuplets"},
      {Qt::CTRL | Qt::Key_L, "PlayLooped"},
      {Qt::CTRL | Qt::Key_L, "PlayLooped"},
      {Qt::CTRL | Qt::Key_M, "Metronome"},
      {Qt::CTRL | Qt::Key_M, "Metronome"},
      {Qt::CTRL | Qt::Key_Space, "Stop"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(QKeySequence(c.Key).toString().toStdString());
    EXPECT_EQ(Triggered([&] { Press(c.Key); }), std::vector<std::string>{c.Action});
  }
}

TEST_F(MainFormKeys, ViewKeysFlipTheirPanelAndItsCheck) {
  TRX_MainForm& window = Open();
  const struct {
    QKeyCombination Key;
    const char* Action;
    QWidget* Panel;
  } cases[] = {
      {Qt::ALT | Qt::Key_F1, "HitPanelToggleShow", &window.HitTemplatePanel()},
      {Qt::ALT | Qt::Key_F2, "PatternPanelToggleShow", &window.PatternPanel()},
      {Qt::ALT | Qt::Key_F3, "SongPanelToggleShow", &window.SongPanel()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    ASSERT_TRUE(c.Panel->isVisible());
    Press(c.Key);
    EXPECT_FALSE(c.Panel->isVisible());
    EXPECT_FALSE(ActionOf(c.Action).isChecked());
    Press(c.Key);
    EXPECT_TRUE(c.Panel->isVisible());
    EXPECT_TRUE(ActionOf(c.Action).isChecked());
  }
}

// While a pattern plays the document commands, the options and the play commands are off:
// their keys run nothing (no dialog opens, nothing restarts), and Stop still answers.
TEST_F(MainFormKeys, DisabledActionsKeysRunNothing) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  ActionOf("PlayPattern").trigger();
  QTRY_VERIFY(window.Logic().PlaybackLocked());

  const QKeyCombination lockedKeys[] = {
      Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_O,
      Qt::CTRL | Qt::Key_S, Qt::Key_F12,
      Qt::CTRL | Qt::Key_E, Qt::CTRL | Qt::ALT | Qt::Key_P,
      Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::ALT | Qt::Key_R,
      Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_X,
      Qt::ALT | Qt::Key_S,  Qt::CTRL | Qt::Key_Z,
  };
  for (QKeyCombination key : lockedKeys) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    EXPECT_TRUE(Triggered([&] { Press(key); }).empty());
  }
  EXPECT_TRUE(Prompt.Asked.empty());
  EXPECT_FALSE(window.Song().Looped);

  EXPECT_EQ(Triggered([&] { Press(Qt::CTRL | Qt::Key_Space); }), std::vector<std::string>{"Stop"});
  EXPECT_FALSE(window.Song().Playing);
  QTRY_VERIFY(!window.Logic().PlaybackLocked());
}

TEST_F(MainFormKeys, SaveKeyRunsNothingWithoutChanges) {
  TRX_MainForm& window = Open();
  ASSERT_FALSE(window.Logic().Modified());
  EXPECT_FALSE(ActionOf("SaveSong").isEnabled());
  EXPECT_TRUE(Triggered([&] { Press(Qt::CTRL | Qt::Key_S); }).empty());
}

class PlaybackFocus : public MainFormFixture {};

bool IsEditField(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

std::string NameOf(const QWidget* widget) {
  return widget
             ? widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")"
             : "nothing";
}

// Playback locks the pattern list and the song sequence. The keyboard focus must not fall from
// them into an edit field, where the next letter typed would rename the pattern or the song;
// once playback stops, the list has the focus again.
TEST_F(PlaybackFocus, PlayFromAnyListKeepsTheFocusOutOfEditFields) {
  TRX_MainForm& window = Open(RUXBEAT_DEMO_SONG);
  ActionOf("PlayLooped").trigger();  // plays until stopped
  ASSERT_TRUE(window.Song().Looped);
  const struct {
    const char* Name;
    QWidget* Widget;
  } places[] = {
      {"pattern list", window.PatternPanel().PatternList()},
      {"song sequence", window.SongPanel().SongSequenceList()},
      {"instrument list", window.SongPanel().InstrumentList()},
      {"grid", window.PatternPanel().PatternGrid()},
  };
  const struct {
    const char* Name;
    QKeyCombination Key;
  } plays[] = {{"pattern", Qt::CTRL | Qt::Key_P}, {"song", Qt::CTRL | Qt::ALT | Qt::Key_P}};
  for (const auto& place : places) {
    for (const auto& play : plays) {
      SCOPED_TRACE(std::string(place.Name) + ", play " + play.Name);
      place.Widget->setFocus(Qt::MouseFocusReason);
      ASSERT_EQ(QApplication::focusWidget(), place.Widget);
      Press(play.Key);
      QTRY_VERIFY(window.Logic().PlaybackLocked());
      EXPECT_FALSE(IsEditField(QApplication::focusWidget())) << NameOf(QApplication::focusWidget());
      Press(Qt::CTRL | Qt::Key_Space);
      QTRY_VERIFY(!window.Logic().PlaybackLocked());
      EXPECT_EQ(QApplication::focusWidget(), place.Widget) << NameOf(QApplication::focusWidget());
    }
  }
}

}  // namespace
