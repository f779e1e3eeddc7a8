#pragma once

#include <stdexcept>
#include <string>

// Raised when an object is asked to copy from a source it cannot copy from.
class EAssignError : public std::runtime_error {
 public:
  EAssignError(const std::string& target, const std::string& source)
      : std::runtime_error("Cannot assign a " + source + " to a " + target) {}
};

// Base of the assignable model objects (hits, tracks, patterns, instruments, songs).
class TPersistent {
 public:
  virtual ~TPersistent() = default;

  // Copies the content of `source`. This base knows no source: it reports the copy as
  // unsupported. Classes that can copy override it and hand other sources back here.
  virtual void Assign(const TPersistent& source) {
    throw EAssignError(ClassName(), source.ClassName());
  }
  virtual std::string ClassName() const { return "TPersistent"; }

 protected:
  TPersistent() = default;
  TPersistent(const TPersistent&) = default;
  TPersistent& operator=(const TPersistent&) = default;
};
