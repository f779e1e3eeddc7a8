#pragma once

#include <string>
#include <vector>

// Facts of this build, for the About box.
struct TBuildInfo {
  std::string Version;    // the project's version, "0.1.0"
  std::string Date;       // the day it was built, "2026-12-15"
  std::string WebUrl;     // the program's web page; empty when the build names none
  std::string DonateUrl;  // where to donate; empty when the build names none
};
TBuildInfo BuildInfo();

// The libraries this program is made with, each as "name version" of the copy it runs with.
struct TLibraryCredit {
  std::string Name;
  std::string Version;
};
std::vector<TLibraryCredit> LibraryCredits();
