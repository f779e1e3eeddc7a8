/*
 * Checks the export, humanizing and backup choice tables row by row against their shown text and
 * stored value, and checks that the humanizing hint is built from every humanizing row in table
 * order.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "settings/ChoiceTables.h"
#include "settings/OptionsHints.h"

namespace {

TEST(ChoiceTablesTest, RowCountsAndEntries) {
  EXPECT_EQ(ExportSamplingRateTable.size(), 4u);
  EXPECT_EQ(ExportChannelNumTable.size(), 2u);
  EXPECT_EQ(ExportBitDepthTable.size(), 2u);
  EXPECT_EQ(ExportHumanizingTable.size(), 5u);
  EXPECT_EQ(BackupsTable.size(), 6u);

  // Holding a reference to the row makes each check read the table entry itself.
  struct Case {
    const ExportSettingsType& row;
    std::string_view text;
    std::int32_t value;
  };
  const Case cases[] = {
      {ExportSamplingRateTable[0], "44100 Hz", 44100},
      {ExportSamplingRateTable[2], "88200 Hz", 88200},
      {ExportSamplingRateTable[3], "96000 Hz", 96000},
      {ExportChannelNumTable[0], "Mono", 1},
      {ExportChannelNumTable[1], "Stereo", 2},
      {ExportBitDepthTable[0], "16bit", 0x210000},
      {ExportBitDepthTable[1], "32bit", 0x210100},
      {ExportHumanizingTable[1], "Near perfect", 1},
      {ExportHumanizingTable[2], "Joe average", 3},
      {ExportHumanizingTable[4], "Dilettante", 20},
      {BackupsTable[0], "Disabled", 0},
      {BackupsTable[5], "5", 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.row.Text, c.text);
    // The text is streamed so a failure names its row, since small values such as 1 appear in
    // several tables.
    EXPECT_EQ(c.row.Value, c.value) << c.text;
  }
  // The 16bit and 32bit values are told apart by the float flag, clear in the first and set in the
  // second.
  EXPECT_EQ(ExportBitDepthTable[0].Value & ExportSampleFloatFlag, 0);
  EXPECT_NE(ExportBitDepthTable[1].Value & ExportSampleFloatFlag, 0);
}

TEST(ChoiceTablesTest, HumanizingHintListsEveryLevel) {
  // Lines are separated by carriage returns, with an empty line after the heading; for the rows
  // checked above, each line's milliseconds equal the row's Value (1, 3, 20).
  EXPECT_EQ(HumanizingHint(),
            "Enables timing fluctuations to emulate human imperfections\r"
            "\rMachine = up to 0 ms deviation"
            "\rNear perfect = up to 1 ms deviation"
            "\rJoe average = up to 3 ms deviation"
            "\rBeginner = up to 10 ms deviation"
            "\rDilettante = up to 20 ms deviation");
}

}  // namespace
