#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "DialogsFixture.h"
#include "app/dialogs/ExportLogWindow.h"
#include "app/dialogs/LogWindowExportRunner.h"
#include "model/Song.h"

using namespace dialogs_test;

namespace {

std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The worker writes a line and then waits until the UI shows it: the run can only succeed when
// lines appear while the work is still going on.
TEST(ExportLogWindowTest, LinesShowWhileTheWorkRuns) {
  TExportLogWindow log;
  log.SetLingerMs(0);
  std::atomic<bool> firstShown{false};
  bool wasModal = false;
  bool keptOpen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (firstShown || !log.Text().contains("first line")) return;
    wasModal = QApplication::activeModalWidget() == &log;
    // Escape and the close button do not abandon a running export.
    QTest::keyClick(&log, Qt::Key_Escape);
    log.close();
    keptOpen = log.isVisible();
    firstShown = true;
  });
  watch.start(1);

  const int result = log.Run([&] {
    log.AddLine("first line");
    log.AppendToLast(" OK");
    QElapsedTimer clock;
    clock.start();
    while (!firstShown && clock.elapsed() < 10000) QThread::msleep(1);
    log.AddLine("second line");
    return firstShown ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(wasModal);
  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(log.Text(), "first line OK\nsecond line");
  EXPECT_FALSE(log.isVisible());
}

TEST(ExportLogWindowTest, LooksLikeAConsole) {
  TExportLogWindow log;
  EXPECT_EQ(log.size(), QSize(400, 300));
  const auto* text = log.findChild<QPlainTextEdit*>("LogText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(text->palette().color(QPalette::Text), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(text->isReadOnly());
}

// A work that throws fails like an export that failed, with the reason in the log.
TEST(ExportLogWindowTest, AThrowingWorkIsAFailureShownInTheLog) {
  TExportLogWindow log;
  EXPECT_EQ(log.Run([]() -> int { throw std::runtime_error("disk on fire"); }), -1);
  EXPECT_EQ(log.Text(), "Export stopped: disk on fire");
}

// A real export of a two-pass song into a file that exists: the overwrite question stops the
// worker half-way, so what the log shows then was shown while the export ran.
class ExportWithLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Folder.isValid());
    Sample = Folder.filePath("kick.wav").toStdString();
    Out = Folder.filePath("song.wav").toStdString();
    WriteClick(Sample);
    MakeKickSong(Song, Sample, 2);
    std::ofstream(Out) << "old";
  }

  // The log window while it is up, with its text and progress.
  struct TSeen {
    bool LogUp = false;
    bool OnUiThread = false;
    QString Text;
    QString Progress;
    int ProgressValue = 0;
  };
  static TSeen Look() {
    TSeen seen;
    auto* log = qobject_cast<TExportLogWindow*>(QApplication::activeModalWidget());
    if (log == nullptr && QApplication::activeModalWidget() != nullptr)
      log = qobject_cast<TExportLogWindow*>(QApplication::activeModalWidget()->parentWidget());
    seen.OnUiThread = QThread::currentThread() == qApp->thread();
    if (log == nullptr) return seen;
    seen.LogUp = log->isVisible();
    seen.Text = log->Text();
    const auto* bar = log->findChild<QProgressBar*>("Progress");
    seen.Progress = bar->text();
    seen.ProgressValue = bar->value();
    return seen;
  }

  int Export() {
    TExportRunner::TRequest request;
    request.FileName = Out;
    return Runner.Export(Song, request);
  }

  QTemporaryDir Folder;
  std::string Sample, Out;
  TSong Song;
  TLogWindowExportRunner Runner{nullptr};
};

TEST_F(ExportWithLogTest, TheLogShowsEachStepBeforeTheExportEnds) {
  TSeen atQuestion;
  std::vector<std::string> asked;
  TCallbackPrompt prompt([&](const std::string& text, TPromptIcon, TPromptButtons) {
    asked.push_back(text);
    atQuestion = Look();
    return TPromptAnswer::Yes;
  });
  // Watches the log on the UI thread until it closes.
  QString lastText;
  QElapsedTimer sinceLastLine;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    const TSeen now = Look();
    if (now.LogUp && now.Text != lastText) {
      lastText = now.Text;
      sinceLastLine.start();
    }
  });
  watch.start(5);

  ASSERT_EQ(Export(), 0);
  const qint64 lingered = sinceLastLine.elapsed();

  ASSERT_EQ(asked, std::vector<std::string>{"File " + Out +
                                            " exists already. Do you want to overwrite it?"});
  EXPECT_TRUE(atQuestion.OnUiThread);
  EXPECT_TRUE(atQuestion.LogUp);
  EXPECT_TRUE(atQuestion.Text.endsWith("Mixing channels...OK\nEncoding audio file..."))
      << atQuestion.Text.toStdString();
  // The bar says what the log says: encoding, not yet begun.
  EXPECT_EQ(atQuestion.Progress, "Encoding 0%");
  EXPECT_EQ(atQuestion.ProgressValue, 0);

  // The closing line was on screen while the UI kept running, and the log stayed up about two
  // seconds after it (a timer fires no more than a few percent early).
  // Then the file's level, on the last line.
  const qsizetype closing = lastText.lastIndexOf("\nExport to WAV file successful!\n");
  EXPECT_TRUE(lastText.mid(0, closing).endsWith("Encoding audio file...OK"))
      << lastText.toStdString();
  EXPECT_TRUE(lastText.mid(closing).startsWith("\nExport to WAV file successful!\nPeak level: "))
      << lastText.toStdString();
  EXPECT_EQ(lastText.mid(closing + 1).count('\n'), 1) << lastText.toStdString();
  EXPECT_GE(lingered, 1500);
  EXPECT_NE(Content(Out), "old");
  const auto* bar = Runner.LastLog()->findChild<QProgressBar*>("Progress");
  EXPECT_EQ(bar->text(), "Finished 100%");
}

// Declining the overwrite fails the export. The log stays up, showing why, until the failure
// the command reports next has been answered; the old file is kept.
TEST_F(ExportWithLogTest, AfterAFailureTheLogStaysUpUntilTheErrorIsAnswered) {
  std::vector<std::string> asked;
  bool logUpAtError = false;
  TCallbackPrompt prompt([&](const std::string& text, TPromptIcon icon, TPromptButtons) {
    asked.push_back(text);
    if (icon == TPromptIcon::Error) logUpAtError = Runner.LastLog()->isVisible();
    return TPromptAnswer::No;
  });
  EXPECT_EQ(Export(), -1);
  TExportLogWindow* log = Runner.LastLog();
  ASSERT_NE(log, nullptr);
  EXPECT_TRUE(log->isVisible());
  EXPECT_FALSE(log->isModal());  // the error box takes the input, the log is there to be read
  EXPECT_TRUE(log->Text().endsWith("Encoding audio file...\nExport to WAV file failed!"))
      << log->Text().toStdString();
  EXPECT_EQ(log->findChild<QProgressBar*>("Progress")->text(), "Failed");
  EXPECT_EQ(Content(Out), "old");

  // What the Export command does next.
  TPrompt::Current().Ask("Failed to export song!", TPromptIcon::Error, TPromptButtons::Ok);
  EXPECT_TRUE(logUpAtError);
  EXPECT_FALSE(log->isVisible());
  // Only that one answer closes the log: later questions go straight to the prompt again.
  EXPECT_EQ(&TPrompt::Current(), &prompt);
  EXPECT_EQ(asked.size(), 2u);
}

// A failed export's log that nobody asked about goes with the next export or the runner, and
// the prompt it watched through is handed back.
TEST_F(ExportWithLogTest, AnUnansweredFailureLogGoesWithTheRunner) {
  TCallbackPrompt prompt([&](const std::string&, TPromptIcon, TPromptButtons buttons) {
    return TPrompt::SafeAnswer(buttons);
  });
  {
    TLogWindowExportRunner runner(nullptr);
    TExportRunner::TRequest request;
    request.FileName = Out;
    EXPECT_EQ(runner.Export(Song, request), -1);
    const QPointer<TExportLogWindow> first = runner.LastLog();
    ASSERT_TRUE(first && first->isVisible());
    EXPECT_NE(&TPrompt::Current(), &prompt);

    EXPECT_EQ(runner.Export(Song, request), -1);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(runner.LastLog()->isVisible());
  }
  EXPECT_EQ(&TPrompt::Current(), &prompt);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(ExportWithLogTest, ABusyOrPlayingSongIsRefusedWithoutAWindow) {
  int asked = 0;
  TCallbackPrompt prompt([&](const std::string&, TPromptIcon, TPromptButtons buttons) {
    ++asked;
    return TPrompt::SafeAnswer(buttons);
  });
  Song.FileBusy = true;
  EXPECT_EQ(Export(), -1);
  Song.FileBusy = false;
  Song.Playing = true;
  EXPECT_EQ(Export(), -1);
  Song.Playing = false;
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(Runner.LastLog(), nullptr);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
  EXPECT_EQ(Content(Out), "old");
}

}  // namespace
