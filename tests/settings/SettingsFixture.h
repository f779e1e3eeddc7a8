#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "settings/Settings.h"
#include "settings/SettingsStore.h"

// Points the settings store at a fresh temporary folder for each test, so no test ever reads or
// writes the user's own settings, and starts every test from default Settings.
class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(configDir_.isValid());
    UseConfigDir(configDir_.path());
    Settings = SettingsType{};
  }
  void TearDown() override { qunsetenv("RUXBEAT_CONFIG_DIR"); }

  static void UseConfigDir(const QString& dir) { qputenv("RUXBEAT_CONFIG_DIR", dir.toLocal8Bit()); }
  QString StoreFile() const { return QDir(configDir_.path()).filePath("Ruxbeat/Ruxbeat.ini"); }

  // Puts a hand-written store in place, as a damaged or hand-edited file would be.
  void WriteStore(const std::string& text) const {
    ASSERT_TRUE(QDir().mkpath(QDir(configDir_.path()).filePath("Ruxbeat")));
    QFile file(StoreFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::string ReadStore() const {
    QFile file(StoreFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  QTemporaryDir configDir_;
};
