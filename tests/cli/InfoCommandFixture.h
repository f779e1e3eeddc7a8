#pragma once

// `ruxbeat-cli info` run from tests on a song written field by field: one instrument with a
// sample that is there and one that is not, a pattern with a hit, a tuplet and an empty track.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"

namespace cli_test {

class InfoCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder = TestFolder("ruxbeat-cli-info");
    fs::create_directories(Folder / "kit");
    fs::copy_file(fs::path(RUXBEAT_DEMO_KIT_DIR) / "kick-1.wav", Folder / "kit" / "kick.wav");

    // One instrument with a sample that is there and one that is not; a 90 bpm pattern with
    // a single hit, a tuplet and a track without instrument; one entry played twice.
    TSongBytes song;
    song.Raw("RX10").Str("Caf\xE9").Int(1);
    song.Str("Kick").Str("kit\\kick.wav").Str("gone.wav");
    for (int slot = 2; slot < 10; ++slot) song.Str("");
    song.Raw(std::string(1, '\0')).Int(80).Int(0x00FF8040).Int(36);
    song.Int(1).Str("Verse").Int(90).Int(4).Int(16).Int(4).Int(2);
    song.Int(0).Int(16).Hit(1, 1, {100}).Int(0).Int(0).Int(0).Hit(3, 2, {10, 20, 30});
    for (int step = 5; step < 16; ++step) song.Int(0);
    song.Int(-1).Int(16);
    for (int step = 0; step < 16; ++step) song.Int(0);
    song.Int(1).Int(0).Int(2);
    Song = Folder / "my song.rx";
    song.WriteTo(Song);
  }
  void TearDown() override { fs::remove_all(Folder); }

  TRun Run(const std::vector<std::string>& args) const { return RunCli(args, Folder); }

  fs::path Folder;
  fs::path Song;
};

inline QStringList Keys(const QJsonObject& object) {
  QStringList keys = object.keys();
  keys.sort();
  return keys;
}

inline QJsonArray Ints(std::vector<int> values) {
  QJsonArray array;
  for (int v : values) array.append(v);
  return array;
}

}  // namespace cli_test
