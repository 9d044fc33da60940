// Every picture of the program by name: toolbar and button images, menu and grid marks,
// the program's icon and the message-box pictures.
//
// Names compare without regard to case ("OK16" is "Ok16", "Salir" is "SALIR"), as the
// names of resources always did. Each name shows one of:
//   - an icon of the Tango theme installed on the host (public domain; Debian package
//     tango-icon-theme), read from its PNG files at 16, 22, 24 and 32 pixels;
//   - a picture drawn here, for the marks that have no counterpart in a theme (the
//     dispatch marks, the insemination type, the calendar views, the program's icon);
//   - the picture of another name, where the same thing is shown at another size
//     ("Copy16" in a menu is "Copiar" of the toolbar).
// The table in images.cpp is the one place where names meet pictures. A name that is
// not in it shows a grey square with a red question mark, never an empty image.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The name a toolbar or button image is looked up by; the one place where an image
// name could be mapped to another. Today every name stands for itself.
QString CNFIMG(const QString& cNombre);

// The picture of that name at every size.
QIcon JIMAGE(const QString& cNombre);
// The picture of that name as a pixmap of nSize × nSize pixels.
QPixmap JPIXMAP(const QString& cNombre, int nSize);

// Every name of the table, as written in it.
QStringList JIMAGENAMES();
// True when the name is in the table.
bool JIMAGEEXISTS(const QString& cNombre);
// The name whose picture this name shows: itself, or the other name it borrows from.
QString JIMAGEBASE(const QString& cNombre);
