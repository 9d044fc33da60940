#include "lib/qk_texto.h"

#include <QRegularExpression>

TQkTexto::TQkTexto(const QString& cTexto) {
  static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
  aLineas = cTexto.split(kBreak);
  if (aLineas.size() > 1 && aLineas.back().isEmpty()) aLineas.removeLast();
}

TQkTexto::TQkTexto(const char* cTexto) : TQkTexto(QString::fromUtf8(cTexto)) {}

TQkTexto::TQkTexto(const QStringList& aLineas) {
  // A line of the list may still hold breaks; each becomes a line of its own.
  for (const QString& cLinea : aLineas) this->aLineas += TQkTexto(cLinea).Lineas();
}

QString TQkTexto::Unido() const { return aLineas.join(QLatin1Char('\n')); }
