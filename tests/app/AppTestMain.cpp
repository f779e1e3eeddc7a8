// GoogleTest inside a QApplication, so widget tests can create windows. Runs on the offscreen
// platform unless the environment names another.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setOrganizationName("Ruxbeat");
  QApplication::setApplicationName("Ruxbeat");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
