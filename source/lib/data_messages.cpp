/*
 * Turns events of the table layer into Spanish message lines, and connects the layer's report and
 * retry hooks to the program's message dialogs.
 */
#include "lib/data_messages.h"

#include <QString>

#include "dataset/reduse.h"
#include "lib/qk_messages.h"

// Each known event adds one or two lines. The table's name always follows, and the engine's detail
// is added only for a failed write that has one.
QStringList DATAEVENTTEXT(xb::DataEvent nEvent, const std::string& cTabla, const xb::Status& oStatus) {
  QStringList aLineas;
  switch (nEvent) {
    case xb::DataEvent::kRecordLocked:
      aLineas << QStringLiteral("El registro está bloqueado por otro usuario.")
              << QStringLiteral("No se ha podido modificar; inténtelo de nuevo dentro de un momento.");
      break;
    case xb::DataEvent::kAppendFailed:
      aLineas << QStringLiteral("No se ha podido añadir el registro:")
              << QStringLiteral("la tabla está bloqueada por otro usuario.");
      break;
    case xb::DataEvent::kIndexLocked:
      aLineas << QStringLiteral("El índice de la tabla está bloqueado por otro usuario.")
              << QStringLiteral("No se ha grabado el cambio; inténtelo de nuevo dentro de un momento.");
      break;
    case xb::DataEvent::kFileInUse:
      aLineas << QStringLiteral("No se ha podido abrir la tabla:")
              << QStringLiteral("otro usuario la está utilizando en modo exclusivo.");
      break;
    case xb::DataEvent::kRecordMoved:
      aLineas << QStringLiteral("El registro que se estaba modificando ya no es el actual.")
              << QStringLiteral("No se ha grabado el cambio.");
      break;
    case xb::DataEvent::kWriteFailed:
      aLineas << QStringLiteral("No se ha podido grabar en la tabla.");
      break;
  }
  aLineas << QStringLiteral("Tabla: ") + QString::fromStdString(cTabla);
  // The engine's own words help whoever reads a report of a failure nobody expected.
  if (nEvent == xb::DataEvent::kWriteFailed && !oStatus.message().empty())
    aLineas << QStringLiteral("Detalle: ") + QString::fromStdString(oStatus.message());
  return aLineas;
}

bool DATARETRY(const std::string& cMensaje) {
  return MSGREINTENTARCANCELAR(QString::fromStdString(cMensaje));
}

void INSTALLDATAMESSAGES() {
  // From here on, each event the layer reports is shown at once as an error dialog of the lines
  // DATAEVENTTEXT builds.
  xb::SetDataReporter([](xb::DataEvent nEvent, const std::string& cTabla, const xb::Status& oStatus) {
    ERROR(DATAEVENTTEXT(nEvent, cTabla, oStatus));
  });
  // REDUSE's question passes its message unchanged to the retry-or-cancel dialog.
  xb::SetReduseQuestion(&DATARETRY);
}
