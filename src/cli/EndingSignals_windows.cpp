#include <csignal>
#include <iterator>

#include "cli/EndingSignals.h"

// The C runtime turns Ctrl+C into SIGINT and Ctrl+Break or a closed console into SIGBREAK; it
// restores the default before it runs a handler, so a handler that stays re-installs itself.
namespace {
constexpr int Signals[] = {SIGINT, SIGTERM, SIGBREAK};
TEndingSignals::THandler gHandler = nullptr;
bool gOnce = false;

void Forward(int signal) {
  if (!gOnce) std::signal(signal, Forward);
  if (gHandler) gHandler(signal);
}
}  // namespace

struct TEndingSignals::TPrevious {
  void (*Handlers[std::size(Signals)])(int){};
};

TEndingSignals::TEndingSignals(THandler handler, bool once)
    : Previous(std::make_unique<TPrevious>()) {
  gHandler = handler;
  gOnce = once;
  for (std::size_t i = 0; i < std::size(Signals); ++i)
    Previous->Handlers[i] = std::signal(Signals[i], Forward);
}

TEndingSignals::~TEndingSignals() {
  for (std::size_t i = 0; i < std::size(Signals); ++i)
    std::signal(Signals[i], Previous->Handlers[i]);
}
