// GoogleTest inside a QApplication, so widget tests can create windows. Runs on the offscreen
// platform unless the environment names another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows' recovery snapshots go to a data folder of this run, not the user's.
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Ruxbeat");
  QApplication::setApplicationName("Ruxbeat");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
