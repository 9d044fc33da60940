// The few pieces of the forms' common look that the maintenance windows need: captions
// in black, value labels in blue (tagged "C", as the forms tag the labels that show
// values), and centring on the screen.
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

QLabel* NewCaption(QWidget* oParent, const QString& cText, const QRect& oRect);
// Starts empty.
QLabel* NewDataLabel(QWidget* oParent, const QRect& oRect);
// Centres a window on its parent's screen (or the primary screen).
void CentraVentana(QWidget* oForm);
