#pragma once

#include <stdexcept>
#include <string>

// A song file could not be read or written: a read past the end, a value that cannot be
// right, or an error of the file system. The message says what and where; SystemError holds
// the errno of a file system error (0 otherwise).
class EStreamError : public std::runtime_error {
 public:
  explicit EStreamError(const std::string& message, int systemError = 0)
      : std::runtime_error(message), SystemError(systemError) {}
  int SystemError;
};
