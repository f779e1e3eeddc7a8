#pragma once

#include <QPixmap>

// The tile the dialogs and the window's lower part are painted with (bitmap resource 1).
QPixmap DialogTile();
