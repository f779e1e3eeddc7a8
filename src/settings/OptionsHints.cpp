/*
 * Builds the humanizing hint from the rows of ExportHumanizingTable, so each level's text and its
 * deviation in milliseconds come straight from the table.
 */
#include "settings/OptionsHints.h"

#include "settings/ChoiceTables.h"

std::string HumanizingHint() {
  std::string hint = "Enables timing fluctuations to emulate human imperfections";
  hint += '\r';
  for (const ExportSettingsType& row : ExportHumanizingTable) {
    hint += '\r';
    hint += row.Text;
    hint += " = up to " + std::to_string(row.Value) + " ms deviation";
  }
  return hint;
}
