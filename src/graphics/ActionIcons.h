#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The icon of a window action, by the action's name ("NewSong", "PlayPattern", ...): our own
// small pictures, drawn with QPainter at whatever size and pixel ratio they are shown, so they
// stay sharp on high-density screens. Disabled icons are drawn grayed. A name without a
// picture gives a null icon.
QIcon ActionIcon(const QString& actionName);

// Every action name that has a picture: the window's action table plus "Undo" and "Redo".
QStringList ActionIconNames();
