/*
 * Sets up and tears down each main-window test and gives it helpers to drive the window. SetUp
 * points the config directory at a temporary one, resets the settings, installs the recording
 * prompt and opens the null output. TearDown destroys the window first and then undoes the rest.
 * Open must run before ActionOf, Triggered or Press, since all of them go through Window.
 */
#include "MainFormFixture.h"

#include <cstdlib>

#include <QApplication>
#include <QTest>

#include "engine/AudioEngine.h"
#include "settings/Settings.h"

void MainFormFixture::SetUp() {
  // A fatal failure here keeps the test body from running at all.
  ASSERT_TRUE(ConfigDir.isValid());
  setenv("RUXBEAT_CONFIG_DIR", ConfigDir.path().toLocal8Bit().constData(), 1);
  Settings = SettingsType{};
  // The prompt in place before is kept so TearDown can put it back.
  PreviousPrompt = TPrompt::SetCurrent(&Prompt);
  // The window closes the output when it goes; every test opens it anew, as start-up does.
  ASSERT_TRUE(TAudioEngine::Instance().Init("null"));
}

void MainFormFixture::TearDown() {
  // The window goes before the engine is freed, so it closes its output while the engine still
  // exists.
  Window.reset();
  TAudioEngine::Instance().Free();
  // Restored only after the window is gone, so the window never sees the restored prompt.
  TPrompt::SetCurrent(PreviousPrompt);
  unsetenv("RUXBEAT_CONFIG_DIR");
}

TRX_MainForm& MainFormFixture::Open(const std::optional<std::string>& songFile, QSize clientSize) {
  Window = std::make_unique<TRX_MainForm>(songFile);
  Window->resize(clientSize);
  Window->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  // An active window lets window-wide shortcuts fire, which Press relies on.
  QApplication::setActiveWindow(Window.get());
  QApplication::processEvents();
  return *Window;
}

QAction& MainFormFixture::ActionOf(const char* name) const {
  QAction* action = Window->Action(name);
  EXPECT_NE(action, nullptr) << name;
  return *action;
}

std::vector<std::string> MainFormFixture::Triggered(const std::function<void()>& run) const {
  std::vector<std::string> names;
  std::vector<QMetaObject::Connection> connections;
  // Only actions added to the window itself are watched; the names come in the order the actions
  // fire.
  for (QAction* action : Window->actions()) {
    connections.push_back(QObject::connect(action, &QAction::triggered, [&names, action] {
      names.push_back(action->objectName().toStdString());
    }));
  }
  run();
  // Disconnected before returning, so later triggers never push into the vector after it has gone.
  for (const auto& connection : connections) QObject::disconnect(connection);
  return names;
}

void MainFormFixture::Press(QKeyCombination key) const {
  QTest::keyClick(Window.get(), key.key(), key.keyboardModifiers());
}
