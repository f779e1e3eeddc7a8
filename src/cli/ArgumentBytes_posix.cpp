/*
 * On POSIX, command-line arguments are raw bytes, kept as typed.
 */
#include "cli/ArgumentBytes.h"

bool ArgumentsAreBytes() {
  return true;
}
