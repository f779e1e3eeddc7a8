/*
 * Keeps the single process-wide hook in a function-local static and calls it, when one is set,
 * with each announced step.
 */
#include "model/FileSteps.h"

#include <utility>

namespace {

TFileSteps::THook& Hook() {
  static TFileSteps::THook hook;
  return hook;
}

}  // namespace

void TFileSteps::Step(const std::string& step) {
  if (Hook()) Hook()(step);
}

void TFileSteps::SetHook(THook hook) {
  Hook() = std::move(hook);
}
