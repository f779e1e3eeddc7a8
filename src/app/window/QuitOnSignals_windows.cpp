// The session ending (log off, shut down) through the toolkit's request to save the session's
// data; Ctrl+C, Ctrl+Break and a closed console, for a program started from one, through a
// console handler that sets an event the event loop waits on.
#include <windows.h>

#include <atomic>
#include <cstring>

#include <QGuiApplication>
#include <QSessionManager>
#include <QString>
#include <QWinEventNotifier>

#include "app/window/QuitOnSignals.h"
#include "export/OutputFile.h"

namespace {

// The leftovers' names as the handler reads them: the first LeftoverCount of them are whole.
constexpr int MaxLeftovers = 4;
wchar_t LeftoverPaths[MaxLeftovers][MAX_PATH];
std::atomic<int> LeftoverCount{0};

// Set by the handler, seen by the event loop.
HANDLE Asked = nullptr;
// Set once the window has closed: the system ends the program when the handler returns from a
// closed console or an ending session, so the handler waits for it.
HANDLE Closed = nullptr;
std::atomic<bool> Received{false};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  // A second request ends the program at once, by the default handler, once the files it would
  // leave half-written are gone.
  if (Received.exchange(true)) {
    TOutputFile::RemoveAllNow();
    const int count = LeftoverCount.load();
    for (int i = 0; i < count; ++i) DeleteFileW(LeftoverPaths[i]);
    return FALSE;
  }
  SetEvent(Asked);
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
    WaitForSingleObject(Closed, 4500);  // the system allows five seconds
  return TRUE;
}

}  // namespace

void TQuitOnSignals::StartWatching() {
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(application, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { CloseWithoutQuestions(); });
  Received = false;
  Asked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  Closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!Asked || !Closed) {
    if (Asked) CloseHandle(Asked);
    if (Closed) CloseHandle(Closed);
    Asked = Closed = nullptr;
    return;
  }
  auto* notifier = new QWinEventNotifier(Asked, this);
  connect(notifier, &QWinEventNotifier::activated, this, [this] { CloseWithoutQuestions(); });
  Notifier = notifier;
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void TQuitOnSignals::StopWatching() {
  delete Notifier;
  Notifier = nullptr;
  if (!Asked || !Closed) return;
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  SetEvent(Closed);
  // A handler that ran may still hold the events; they then live until the program ends.
  if (!Received) {
    CloseHandle(Asked);
    CloseHandle(Closed);
  }
  Asked = Closed = nullptr;
}

void TQuitOnSignals::KeepLeftovers(const std::vector<std::string>& paths) {
  // Hidden from the handler while the names change.
  LeftoverCount.store(0);
  int count = 0;
  for (const std::string& path : paths) {
    const std::wstring name = QString::fromStdString(path).toStdWString();
    if (count == MaxLeftovers || name.size() >= MAX_PATH) continue;
    std::memcpy(LeftoverPaths[count], name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    ++count;
  }
  LeftoverCount.store(count);
}
