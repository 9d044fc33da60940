/*
 * Builds the plain-text captions and blue value labels that the maintenance windows place on their
 * panels, and centres a window through the forms' shared CENTRAFORM.
 */
#include "data/form_look.h"

#include <QLabel>
#include <QPalette>

#include "lib/form_aspect.h"

QLabel* NewCaption(QWidget* oParent, const QString& cText, const QRect& oRect) {
  auto* oLabel = new QLabel(cText, oParent);
  oLabel->setGeometry(oRect);
  oLabel->setTextFormat(Qt::PlainText);
  return oLabel;
}

QLabel* NewDataLabel(QWidget* oParent, const QRect& oRect) {
  auto* oLabel = new QLabel(oParent);
  oLabel->setGeometry(oRect);
  // Table labels and descriptions are data, never markup.
  oLabel->setTextFormat(Qt::PlainText);
  oLabel->setProperty("tag", QStringLiteral("C"));
  QPalette oPal = oLabel->palette();
  // Blue through the palette's WindowText role, which QLabel paints its text with.
  oPal.setColor(QPalette::WindowText, QColor(0, 0, 255));
  oLabel->setPalette(oPal);
  return oLabel;
}

void CentraVentana(QWidget* oForm) {
  CENTRAFORM(oForm);
}
