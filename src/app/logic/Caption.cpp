/*
 * Builds the main window's caption from a song and escapes text for Qt so that "[*]" in a title
 * and "&" in a menu show as written.
 */
#include "app/logic/Caption.h"

#include "app/logic/DocumentFileNames.h"
#include "model/Song.h"

std::string ShownSongName(const TSong& song) {
  // A song never saved or opened has an empty FileName, so its Name shows instead.
  return song.FileName.empty() ? song.Name : FileNamePart(song.FileName);
}

std::string MainFormCaption(const std::string& shownName, bool modified) {
  return "Ruxbeat - [" + shownName + (modified ? " *" : "") + "]";
}

QString WindowTitleText(const std::string& caption) {
  return QString::fromStdString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString MenuText(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
