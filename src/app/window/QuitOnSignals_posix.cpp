// SIGTERM, SIGHUP and SIGINT through a pipe the event loop watches.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include <QSocketNotifier>

#include "app/window/QuitOnSignals.h"

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGHUP, SIGINT};
int PipeEnds[2] = {-1, -1};
struct sigaction Previous[std::size(QuitSignals)];

void MarkPipe(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(PipeEnds[1], &byte, 1);
  errno = saved;
}

// The read end of a pipe the handlers mark, or -1.
int InstallHandlers() {
  if (::pipe2(PipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  struct sigaction action {};
  action.sa_handler = MarkPipe;
  // A second signal finds the default action again: it ends a program that does not.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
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
