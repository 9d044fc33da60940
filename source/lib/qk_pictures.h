// The four pictures of the message dialogs, drawn at run time so that they stay sharp
// at any device pixel ratio:
//   "QkInterrogacion"  white question mark on a blue disc   (questions)
//   "QkInformacion"    white "i" on a blue disc              (information)
//   "QkStop"           white cross on a red octagon          (stop)
//   "QkAlerta"         black "!" on a yellow triangle        (alert)
#pragma once

#include <QPixmap>
#include <QString>

// The picture of that name (case ignored) at `nSize` logical pixels square, or a null
// pixmap for any other name.
QPixmap QKPICTURE(const QString& cNombre, int nSize = 32);
