#pragma once

#include <memory>

// Ctrl+C, a closed terminal or a plain kill: the ways a console program is told to end. While an
// instance lives they run `handler` (with the signal's number) instead of ending the program.
// With `once`, the first one restores the default first, so the handler can end the program by
// raising the signal again. The handler may only do what a signal handler may do.
class TEndingSignals {
 public:
  using THandler = void (*)(int);
  TEndingSignals(THandler handler, bool once);
  ~TEndingSignals();
  TEndingSignals(const TEndingSignals&) = delete;
  TEndingSignals& operator=(const TEndingSignals&) = delete;

 private:
  struct TPrevious;
  std::unique_ptr<TPrevious> Previous;
};
