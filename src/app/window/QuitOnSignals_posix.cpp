// SIGTERM, SIGHUP and SIGINT through a pipe the event loop watches.
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <QSocketNotifier>

#include "app/window/QuitOnSignals.h"
#include "export/OutputFile.h"

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
int PipeEnds[2] = {-1, -1};
struct sigaction Previous[std::size(QuitSignals)];
// Signals seen (a handler may run on two threads at once).
std::atomic<int> Received{0};

// The leftovers' names as the handler reads them: the first LeftoverCount of them are whole.
constexpr int MaxLeftovers = 4;
char LeftoverPaths[MaxLeftovers][PATH_MAX];
std::atomic<int> LeftoverCount{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first signal marks the pipe. A second one, most likely sent because the first seemed to
// do nothing (the close waits for an export), ends the program now: first the files it would
// leave half-written go, then the signal's default action ends it, as before any handler.
void OnSignal(int signal) {
  const int saved = errno;
  if (Received.fetch_add(1) == 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(PipeEnds[1], &byte, 1);
    errno = saved;
    return;
  }
  TOutputFile::RemoveAllNow();
  const int count = LeftoverCount.load();
  for (int i = 0; i < count; ++i) ::unlink(LeftoverPaths[i]);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  ::raise(signal);  // blocked until this handler returns, then it ends the process
}

// The read end of a pipe the handlers mark, or -1.
int InstallHandlers() {
  if (::pipe2(PipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  Received.store(0);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  // On one thread, another signal of the set waits for the handler: the removal it does before
  // ending the program is never cut short.
  sigemptyset(&action.sa_mask);
  for (const int signal : QuitSignals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(QuitSignals); ++i)
    sigaction(QuitSignals[i], &action, &Previous[i]);
  return PipeEnds[0];
}

void RemoveHandlers() {
  if (PipeEnds[0] < 0) return;
  for (std::size_t i = 0; i < std::size(QuitSignals); ++i)
    sigaction(QuitSignals[i], &Previous[i], nullptr);
  ::close(PipeEnds[0]);
  ::close(PipeEnds[1]);
  PipeEnds[0] = PipeEnds[1] = -1;
}

void Drain(int descriptor) {
  char bytes[16];
  while (::read(descriptor, bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void TQuitOnSignals::StartWatching() {
  const int descriptor = InstallHandlers();
  if (descriptor < 0) return;
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, descriptor] {
    Drain(descriptor);
    CloseWithoutQuestions();
  });
  Notifier = notifier;
}

void TQuitOnSignals::StopWatching() {
  delete Notifier;
  Notifier = nullptr;
  RemoveHandlers();
}

void TQuitOnSignals::KeepLeftovers(const std::vector<std::string>& paths) {
  // Hidden from the handler while the names change.
  LeftoverCount.store(0);
  int count = 0;
  for (const std::string& path : paths) {
    if (count == MaxLeftovers || path.size() >= PATH_MAX) continue;
    std::memcpy(LeftoverPaths[count], path.c_str(), path.size() + 1);
    ++count;
  }
  LeftoverCount.store(count);
}
