#include "app/dialogs/ExportLogWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "app/dialogs/UiThreadPrompt.h"

namespace {

constexpr int ProgressSteps = 1000;

}  // namespace

TExportLogWindow::TExportLogWindow(QWidget* parent)
    // A close button but no help or size buttons; closing is refused while the export runs.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      LogText(new QPlainTextEdit(this)),
      Progress(new QProgressBar(this)) {
  setWindowTitle(QStringLiteral("Export to WAV"));
  setModal(true);
  resize(400, 300);

  LogText->setObjectName(QStringLiteral("LogText"));
  LogText->setReadOnly(true);
  LogText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LogText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QPalette colours = LogText->palette();
  colours.setColor(QPalette::Base, Qt::black);
  colours.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));  // silver
  LogText->setPalette(colours);

  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setRange(0, ProgressSteps);
  Progress->setValue(0);
  Progress->setFormat(QString());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(LogText, 1);
  layout->addWidget(Progress);

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desktop = screen->availableGeometry();
    move(desktop.center() - rect().center());
  }
}

TExportLogWindow::~TExportLogWindow() = default;

void TExportLogWindow::OnUi(std::function<void()> update) {
  if (QThread::currentThread() == thread()) {
    update();
  } else {
    // The window as context: should it be gone, the update is dropped, not run on a corpse.
    QMetaObject::invokeMethod(this, std::move(update), Qt::QueuedConnection);
  }
}

void TExportLogWindow::AddLine(const std::string& line) {
  OnUi([this, text = QString::fromStdString(line)] {
    LogText->appendPlainText(text);
    LogText->verticalScrollBar()->setValue(LogText->verticalScrollBar()->maximum());
  });
}

void TExportLogWindow::AppendToLast(const std::string& text) {
  OnUi([this, text = QString::fromStdString(text)] {
    QTextCursor end(LogText->document());
    end.movePosition(QTextCursor::End);
    end.insertText(text);
  });
}

void TExportLogWindow::SetProgress(TWavExporter::TStage stage, double fraction) {
  const int value = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * ProgressSteps));
  OnUi([this, stage, value] {
    Progress->setFormat(stage == TWavExporter::TStage::Mixing ? QStringLiteral("Mixing %p%")
                                                              : QStringLiteral("Encoding %p%"));
    Progress->setValue(value);
  });
}

QString TExportLogWindow::Text() const {
  return LogText->toPlainText();
}

int TExportLogWindow::Run(const std::function<int()>& work) {
  Working = true;
  Result = -1;
  // Installed before the worker starts and removed after it ended: the worker's questions
  // reach the prompt the UI thread had.
  TUiThreadPrompt uiPrompt;
  std::thread worker([this, &work] {
    int result = -1;
    try {
      result = work();
    } catch (const std::exception& error) {
      AddLine(std::string("Export stopped: ") + error.what());
    } catch (...) {
      AddLine("Export stopped by an unknown error");
    }
    // The last thing the worker does: after this post it touches nothing of the window.
    QMetaObject::invokeMethod(
        this, [this, result] { Finish(result); }, Qt::QueuedConnection);
  });
  exec();
  worker.join();
  return Result;
}

void TExportLogWindow::Finish(int result) {
  Result = result;
  Working = false;
  // The bar ends with the log: whole beside "successful!", or saying the export failed.
  if (result == 0) {
    Progress->setFormat(QStringLiteral("Finished %p%"));
    Progress->setValue(ProgressSteps);
  } else {
    Progress->setFormat(QStringLiteral("Failed"));
  }
  if (result == 0) {
    QTimer::singleShot(LingerMs, this, &QDialog::accept);
  } else {
    reject();
  }
}

void TExportLogWindow::closeEvent(QCloseEvent* event) {
  // The export cannot be abandoned half-way; once it ended the log may be closed early.
  if (Working) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TExportLogWindow::reject() {
  if (!Working) QDialog::reject();
}
