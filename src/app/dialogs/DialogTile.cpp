#include "app/dialogs/DialogTile.h"

QPixmap DialogTile() {
  // Until the program's bitmap resources exist, dialogs keep the style's plain background.
  return QPixmap();
}
