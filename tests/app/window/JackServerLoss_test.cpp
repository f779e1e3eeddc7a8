// The window on a real JACK server (a private dummy one) that stops while a pattern plays:
// playback stops and the status bar says why; Play is refused until a server is back, and the
// output is opened on it again by itself. Skipped where jackd is not installed.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <cstdlib>

#include "MainFormFixture.h"
#include "engine/AudioEngine.h"
#include "model/Song.h"

namespace {

class JackServerLoss : public MainFormFixture {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("jackd").isEmpty()) GTEST_SKIP() << "no jackd";
    MainFormFixture::SetUp();
    // A server of its own name, so that parallel runs never meet.
    Name = QString("ruxbeat-winloss-%1").arg(QCoreApplication::applicationPid());
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    setenv("JACK_DEFAULT_SERVER", Name.toLocal8Bit().constData(), 1);
    setenv("RUXBEAT_AUDIO_DEVICE", "jack", 1);
  }
  void TearDown() override {
    MainFormFixture::TearDown();
    StopServer();
    // The clients' files of a server that stopped under them stay behind.
    QDir shm("/dev/shm");
    for (const QString& file : shm.entryList({"jack*_" + Name + "*"}, QDir::Files))
      shm.remove(file);
    unsetenv("RUXBEAT_AUDIO_DEVICE");
    unsetenv("JACK_DEFAULT_SERVER");
  }
  // True once the server takes a client.
  bool StartServer() {
    Server.start("jackd", {"-n", Name, "--no-realtime", "-t", "5000", "-d", "dummy", "-r", "48000",
                           "-p", "256"});
    if (!Server.waitForStarted(5000)) return false;
    for (int i = 0; i < 100; ++i) {
      QProcess list;
      list.start("jack_lsp", {});
      list.waitForFinished(5000);
      if (list.readAllStandardOutput().contains("system:")) return true;
      QTest::qWait(50);
    }
    return false;
  }
  // Asked to stop (SIGTERM), as when its user quits it: its clients hear of it as of a crash,
  // but it gives back its place in the machine's list of servers, which has room for only eight
  // and keeps the places of servers that were killed outright.
  void StopServer() {
    if (Server.state() == QProcess::NotRunning) return;
    Server.terminate();
    if (!Server.waitForFinished(5000)) {
      Server.kill();
      Server.waitForFinished(5000);
    }
  }
  QString Message() const { return Window->statusBar()->currentMessage(); }

  QString Name;
  QProcess Server;
};

TEST_F(JackServerLoss, PlaybackStopsAndTheOutputReopensWhenTheServerIsBack) {
  ASSERT_TRUE(StartServer());
  TAudioEngine& engine = TAudioEngine::Instance();
  engine.Free();
  ASSERT_TRUE(engine.Init("jack"));
  Open();
  TSong& song = Window->Song();
  ActionOf("PlayPattern").trigger();
  ASSERT_TRUE(song.Playing);

  StopServer();
  QTRY_VERIFY_WITH_TIMEOUT(!song.Playing, 5000);
  EXPECT_EQ(Message().toStdString(), "Playback stopped: the JACK server stopped");
  // The commands unlock once the stop has reached the window.
  QTRY_VERIFY_WITH_TIMEOUT(ActionOf("PlayPattern").isEnabled(), 5000);
  ActionOf("PlayPattern").trigger();
  EXPECT_FALSE(song.Playing);
  EXPECT_EQ(Message().toStdString(), "Cannot play: the JACK server stopped and is not back");

  ASSERT_TRUE(StartServer());
  QTRY_COMPARE_WITH_TIMEOUT(Message().toStdString(),
                            std::string("The JACK server is back: sound on again"), 5000);
  EXPECT_TRUE(engine.IsOpen());
  EXPECT_FALSE(engine.OutputLost());
  ActionOf("PlayPattern").trigger();
  EXPECT_TRUE(song.Playing);
  ActionOf("Stop").trigger();
}

}  // namespace
