#pragma once

#include <QString>
#include <string>

class TSong;

// The name the caption shows for a song: the file part (no folder) of its FileName when it has
// been saved or opened, else its Name.
std::string ShownSongName(const TSong& song);

// "Ruxbeat - [" + shown name + " *" when modified + "]".
std::string MainFormCaption(const std::string& shownName, bool modified);

// The caption as QWidget::setWindowTitle must receive it so that it shows as written: Qt takes
// "[*]" for its modified-mark placeholder and shows a doubled "[*][*]" as one "[*]".
QString WindowTitleText(const std::string& caption);

// A text (a song or pattern name) as a menu or button caption must receive it so that it shows
// as written: "&" marks an access key there and "&&" shows one "&".
QString MenuText(const std::string& text);
