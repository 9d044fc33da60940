/*
 * Reads the mail settings file and turns each read failure into an error message for the user.
 */
#include "mail/cnclee.h"

#include "lib/qk_messages.h"
#include "mail/cnc_file.h"

QStringList CNCLEE(const QString& cFichero) {
  const TCncLectura o = CNCLEEFICHERO(cFichero);
  switch (o.nFallo) {
    case TCncLectura::Fallo::kLectura:
      ERROR(QStringLiteral("Error de lectura de ") + cFichero);
      return {};
    case TCncLectura::Fallo::kFormato:
      ERROR(QStringLiteral("Error de formato de ") + cFichero);
      return {};
    case TCncLectura::Fallo::kNinguno:
      break;
  }
  // Entries are returned uncounted; callers check how many they need.
  return o.aEntradas;
}
