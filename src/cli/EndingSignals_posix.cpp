/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP with sigaction, keeping each earlier action
 * to restore in the destructor.
 */
#include <signal.h>

#include <iterator>

#include "cli/EndingSignals.h"

namespace {
constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
}

struct TEndingSignals::TPrevious {
  struct sigaction Actions[std::size(Signals)]{};
};

TEndingSignals::TEndingSignals(THandler handler, bool once)
    : Previous(std::make_unique<TPrevious>()) {
  struct sigaction action {};
  action.sa_handler = handler;
  // SA_RESETHAND puts the default back as the signal is delivered, so raising it again ends the
  // program.
  action.sa_flags = once ? SA_RESETHAND : 0;
  // While the handler runs, all three signals are held back, so a second one cannot interrupt it.
  sigemptyset(&action.sa_mask);
  for (int signal : Signals) sigaddset(&action.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(Signals); ++i)
    sigaction(Signals[i], &action, &Previous->Actions[i]);
}

TEndingSignals::~TEndingSignals() {
  for (std::size_t i = 0; i < std::size(Signals); ++i)
    sigaction(Signals[i], &Previous->Actions[i], nullptr);
}
