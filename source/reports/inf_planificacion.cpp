#include "reports/inf_planificacion.h"

#include <algorithm>

#include "diary/plan_semana.h"
#include "lib/qk_prn.h"
#include "lib/prn_canvas.h"

namespace {

constexpr double kAnchoTecnico = 38;  // mm
constexpr double kSep = 2;            // mm between columns
constexpr double kLetra = 8;          // points: a week of a whole team on one sheet

QColor Sombra() { return QColor(225, 225, 225); }

// An entry as printed: what needs a second look marked ("!", the screen's orange
// sign), the state of one no longer pending named.
QString TextoImpreso(const TPlanCita& c) {
  QString cTexto = (c.cConflicto.isEmpty() ? QString() : QStringLiteral("! ")) + c.cTexto;
  if (c.cEstado == 'R') cTexto += QStringLiteral(" (realizada)");
  if (c.cEstado == 'C') cTexto += QStringLiteral(" (cancelada)");
  if (c.cEstado == 'T') cTexto += QStringLiteral(" (traspasada)");
  return cTexto;
}

// The lines of a cell: each entry wrapped between words at the column's width, its
// continuation indented under the time.
QStringList Lineas(const TQkPrn& o, const std::vector<TPlanCita>& aCitas, double nAncho) {
  QStringList aLineas;
  for (const TPlanCita& c : aCitas) {
    QString cLinea;
    bool lPrimera = true;
    for (const QString& cPalabra : TextoImpreso(c).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString cMas = cLinea.isEmpty() ? cPalabra : cLinea + QLatin1Char(' ') + cPalabra;
      if (!cLinea.isEmpty() && o.TextWidth(cMas) > nAncho) {
        aLineas << cLinea;
        lPrimera = false;
        cLinea = QStringLiteral("   ") + cPalabra;
      } else {
        cLinea = cMas;
      }
    }
    if (!cLinea.isEmpty() || lPrimera) aLineas << cLinea;
  }
  return aLineas;
}

// The days' heading: the day, and under it the holiday's name.
void Titulos(TQkPrn& o, const TPlanSemana& s) {
  const bool lBold = o.Bold(true);
  o.ColLinea();
  QStringList aDias{QString::fromUtf8("Técnico")};
  for (const TPlanDia& d : s.aDias) aDias << PLANDIA(d.dFecha);
  o.ColPrint(aDias);
  o.Bold(lBold);
  const bool lFiestas = std::any_of(s.aDias.begin(), s.aDias.end(), [](const TPlanDia& d) { return !d.cFiesta.isEmpty(); });
  if (lFiestas) {
    const bool lCursiva = o.Cursiva(true);
    o.ColLinea();
    QStringList aFiestas{QString()};
    for (const TPlanDia& d : s.aDias) aFiestas << d.cFiesta;
    o.ColPrint(aFiestas);
    o.Cursiva(lCursiva);
  }
  o.ColRaya();
}

}  // namespace

TInfSalida INFPLANIFICACION(const TPlanSemana& s, const QString& cTitulo) {
  return INFEJECUTA(true, [&](TQkPrn& o) {
    o.nSepCol = kSep;
    o.AbrePrint(cTitulo, {PLANTITULO(s)}, [&o, &s] { Titulos(o, s); });
    o.SetFontSize(kLetra);
    const double nDias = static_cast<double>(std::max<size_t>(1, s.aDias.size()));
    const double nAncho = o.Canvas().Area().width() / 10 - o.nMargenIzq - o.nMargenDch;
    const double nDia = (nAncho - kAnchoTecnico - nDias * kSep) / nDias;
    std::vector<double> aAnchos{kAnchoTecnico};
    aAnchos.insert(aAnchos.end(), s.aDias.size(), nDia);
    o.SetCols(aAnchos);
    if (s.nCitas == 0) o.CancelPrint(kSinDatos);

    for (size_t f = 0; f < s.aFilas.size(); ++f) {
      const TPlanFila& oFila = s.aFilas[f];
      std::vector<QStringList> aCeldas;
      int nLineas = 1;
      for (const auto& aCitas : s.aCeldas[f]) {
        aCeldas.push_back(Lineas(o, aCitas, nDia));
        nLineas = std::max(nLineas, static_cast<int>(aCeldas.back().size()));
      }
      // A technician's row is not split between two pages unless it fills one.
      if (o.lHayDatos && !o.CabenLineas(nLineas + 1)) o.SaltaPagina();
      for (int n = 0; n < nLineas; ++n) {
        o.ColLinea();
        if (n == 0) {
          // Holidays shaded behind the whole row, before its text.
          for (size_t d = 0; d < s.aDias.size(); ++d) {
            if (!s.aDias[d].lFestivo) continue;
            const auto& [x, w] = o.aCols[d + 1];
            o.Canvas().SetPen(o.nPen, Sombra());
            o.Canvas().Rectangulo(QRectF(x - 5, o.nRow, w + 10, o.AltoFila() * nLineas + 10), Sombra());
            o.Canvas().SetPen(o.nPen, o.oPenColor);
          }
          const bool lBold = o.Bold(true);
          o.ColPrint(oFila.cTecnico.isEmpty()  ? oFila.cNombre
                     : oFila.cNombre.isEmpty() ? oFila.cTecnico
                                               : oFila.cTecnico + QStringLiteral("  ") + oFila.cNombre);
          o.Bold(lBold);
        } else {
          o.ColPrint(QString());
        }
        QStringList aLinea;
        for (const QStringList& aCelda : aCeldas) aLinea << aCelda.value(n);
        o.ColPrint(aLinea);
      }
      o.ColRaya(15);
    }
    return o.ClosePrint();
  });
}
