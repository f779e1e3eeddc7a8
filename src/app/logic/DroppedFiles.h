#pragma once

#include <QStringList>

class QMimeData;

// The local files among what was dragged from a file manager, in the order given; links to
// anything else are left out.
QStringList DroppedLocalFiles(const QMimeData* mime);
