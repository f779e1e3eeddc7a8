#pragma once

#include <functional>
#include <string>

// Every step by which a save changes the disk (creating, writing and flushing a file, linking,
// renaming, removing) announces itself here first. Tests install a hook that stops the
// process at one chosen step, as a crash or a kill would, and then check what the disk holds.
class TFileSteps {
 public:
  using THook = std::function<void(const std::string& step)>;

  // Calls the hook, if one is installed, with a short name of the step about to happen.
  static void Step(const std::string& step);
  // Installs `hook` for every later step; an empty hook switches it off. Not thread-safe:
  // for tests, before the saves they watch.
  static void SetHook(THook hook);
};
