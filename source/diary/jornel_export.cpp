/*
 * Writes the day view's list to a CSV file and hands the calendar export to a command the shell
 * registers. JORNELCSV takes the grid's visible columns in their order and builds a header row
 * through TituloCsv. It then walks the diary dataset from top to bottom, evaluating each column as
 * the grid would and giving a text to cells that show only a picture. The whole file is built in
 * memory and written in one go. MNUEXPORTACSV asks for the file name and reports the count; the
 * calendar command lives in a function-local static set by SETEXPORTACALENDARIO.
 */
#include "diary/jornel_export.h"

#include <QSaveFile>

#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/frm_guarda_como.h"
#include "lib/qk_messages.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

// Empty until SETEXPORTACALENDARIO fills it; HAYEXPORTACALENDARIO and MNUEXPORTACALENDARIO test it
// before use.
std::function<void(QWidget*, const QString&, const QDate&)>& Calendario() {
  static std::function<void(QWidget*, const QString&, const QDate&)> bExporta;
  return bExporta;
}

// The text of a cell that shows a picture.
QString TextoImagen(TFrmJornel::TColumna nColumna, xb::Dataset& d, const TBrowseCell& c) {
  // The state column is read from its field; any other picture column gives "S" when the cell has
  // a picture and an empty text otherwise.
  if (nColumna == TFrmJornel::kColEstado) return BrowseFieldText(d, "ESTADO");
  return c.image != 0 ? QStringLiteral("S") : QString();
}

// The header of a column in the file: a spreadsheet shows no picture and no hint, so
// the grid's one-letter titles of the picture columns are written out in full, in the
// words of the menus that set them.
QString TituloCsv(TFrmJornel::TColumna nColumna, const QString& cTitulo) {
  switch (nColumna) {
    case TFrmJornel::kColNotas: return QStringLiteral("Notas");
    case TFrmJornel::kColEstado: return QStringLiteral("Estado");
    case TFrmJornel::kColTipo: return QStringLiteral("Tipo");
    case TFrmJornel::kColProtocolo: return QStringLiteral("Protocolo enviado");
    case TFrmJornel::kColEsponjas: return QStringLiteral("Esponjas mandadas");
    case TFrmJornel::kColEnviado: return QStringLiteral("Datos enviados");
    case TFrmJornel::kColConfirmado: return QStringLiteral("Confirmado");
    default: return cTitulo;
  }
}

}  // namespace

QString CSVCAMPO(const QString& cCampo) {
  static const QString kEspeciales = QStringLiteral(";\"\r\n");
  bool lComillas = false;
  // A field is quoted only when it holds a special character, e.g. a;b becomes "a;b", and say "hi"
  // becomes "say ""hi""" because each quote is doubled.
  for (const QChar c : cCampo) lComillas = lComillas || kEspeciales.contains(c);
  if (!lComillas) return cCampo;
  QString c = cCampo;
  c.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + c + QLatin1Char('"');
}

QString CSVFILA(const QStringList& aCampos) {
  QStringList a;
  for (const QString& c : aCampos) a << CSVCAMPO(c);
  return a.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

int JORNELCSV(TFrmJornel* oPagina, const QString& cFichero, QString* cError) {
  xb::Dataset& d = *oPagina->oDbfJornel;
  if (!d.active()) return 0;
  std::vector<TFrmJornel::TColumna> aColumnas;
  QStringList aTitulos;
  for (int i = 0; i < TFrmJornel::kColumnas; ++i) {
    const auto n = static_cast<TFrmJornel::TColumna>(i);
    TBrowseColumn* c = oPagina->Columna(n);
    if (c == nullptr || !c->visible()) continue;
    aColumnas.push_back(n);
    aTitulos << TituloCsv(n, c->header());
  }
  QString cTexto = CSVFILA(aTitulos);
  int nFilas = 0;
  // The walk moves the grid's own dataset, so the cursor is saved here and put back before
  // anything is written.
  const xb::Dataset::State oAntes = d.SaveState();
  for (d.GoTop(); !d.Eof(); d.Skip(1)) {
    QStringList aCeldas;
    for (const TFrmJornel::TColumna n : aColumnas) {
      TBrowseCell oCelda;
      oPagina->Columna(n)->Evaluate(d, &oCelda);
      // A cell with text keeps it; an empty cell is replaced only when it shows a picture or is
      // the state column.
      aCeldas << (oCelda.text.isEmpty() && (oCelda.image != 0 || n == TFrmJornel::kColEstado)
                      ? TextoImagen(n, d, oCelda)
                      : oCelda.text);
    }
    cTexto += CSVFILA(aCeldas);
    ++nFilas;
  }
  d.RestoreState(oAntes);
  // An empty list writes nothing, so any file already at that path is left as it was.
  if (nFilas == 0) return 0;
  QSaveFile f(cFichero);
  const QByteArray cDatos = QByteArray("\xEF\xBB\xBF") + cTexto.toUtf8();
  // QSaveFile replaces the target only on commit, so a failed open, a short write or a failed
  // commit returns -1 and leaves the old file in place.
  if (!f.open(QIODevice::WriteOnly) || f.write(cDatos) != cDatos.size() || !f.commit()) {
    if (cError != nullptr) *cError = QStringLiteral("No se ha podido escribir ") + cFichero;
    return -1;
  }
  return nFilas;
}

void MNUEXPORTACSV(TFrmJornel* oPagina) {
  if (!oPagina->oDbfJornel->active()) return;
  const QString cPropuesto = QStringLiteral("Jornel-%1.csv").arg(FECHAHOY().toString(QStringLiteral("yyyyMMdd")));
  const QString cFichero = TFrmGuardaComo::Pide(oPagina->window(), QStringLiteral("Exportar la jornel"),
                                                QStringLiteral("Hojas de cálculo CSV (*.csv)"),
                                                QStringLiteral("csv"), cPropuesto);
  if (cFichero.isEmpty()) return;
  QString cError;
  const int n = JORNELCSV(oPagina, cFichero, &cError);
  // The export walked the grid's dataset, so the grid is repainted whatever the result.
  oPagina->oBrowse->Refresh();
  if (n < 0) {
    ERROR(cError);
  } else if (n == 0) {
    ERROR(QStringLiteral("No existen datos con las condiciones indicadas"));
  } else {
    MSGAVISO(QStringList{QStringLiteral("Exportadas %1 %2 a").arg(n).arg(n == 1 ? QStringLiteral("anotación")
                                                                             : QStringLiteral("anotaciones")),
                         cFichero});
  }
}

void SETEXPORTACALENDARIO(std::function<void(QWidget*, const QString&, const QDate&)> bExporta) {
  Calendario() = std::move(bExporta);
}

bool HAYEXPORTACALENDARIO() { return static_cast<bool>(Calendario()); }

void MNUEXPORTACALENDARIO(TFrmJornel* oPagina) {
  if (!Calendario()) return;
  xb::Dataset& d = *oPagina->oDbfJornel;
  QString cTecnico;
  QDate dDia;
  // On a closed or empty list the technician stays empty and the day null, so the shell gets
  // nothing to propose.
  if (d.active() && !d.Eof()) {
    cTecnico = xb::qt::FromAnsi(d.FieldGet("CONTROLA").str).trimmed();
    dDia = JDNTODATE(d.FieldGet("FECHA").jdn);
  }
  Calendario()(oPagina->window(), cTecnico, dDia);
  oPagina->oBrowse->Refresh();
}
