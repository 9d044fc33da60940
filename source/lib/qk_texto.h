// The text of a message: one string or a list of lines. Every message function
// takes it, so a caller passes either form:
//
//   MSGAVISO("Fichero copiado.");
//   MSGAVISO(QStringList{"Fichero copiado:", cNombre});
#pragma once

#include <QString>
#include <QStringList>

class TQkTexto {
 public:
  // A string with line breaks (CR LF, CR or LF) counts as its lines, so that it is
  // laid out exactly like the list of them; a final line break adds no empty line.
  TQkTexto(const QString& cTexto);
  TQkTexto(const char* cTexto);
  TQkTexto(const QStringList& aLineas);

  const QStringList& Lineas() const { return aLineas; }
  // The lines joined by line feeds.
  QString Unido() const;

 private:
  QStringList aLineas;
};
