/*
 * Reads what a report drew and sets up a recording destination for it. Paginas cuts a recording
 * canvas's log into pages at each "pagina" line and groups each page's texts into rows by their
 * top. Registro points the report engine at a TPrnCanvasLog sized to A4 and keeps its log,
 * counting the engines made and noting the printer orientation each time. Registro must be alive
 * while a report runs, since both destination callbacks capture it. GanaderiasConDireccion writes
 * the GANADERIA table for the tests.
 */
#include "report_log.h"

#include <QDate>

#include "diary_fixture.h"
#include "engine/field_codec.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <map>

#include "lib/prn_canvas.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"

namespace rtest {

QStringList Fila::Celdas() const {
  QStringList out;
  for (const Texto& t : textos) {
    // For example, a "dch" text "1.234" at x 2000 gives "2000>1.234", and an "izq" text gives
    // "x:text".
    out << QString::number(t.x) + (t.alin == QLatin1String("dch") ? ">" : ":") + t.texto;
  }
  return out;
}

QStringList Fila::Textos() const {
  QStringList out;
  for (const Texto& t : textos) out << t.texto;
  return out;
}

std::vector<Pagina> Paginas(const QStringList& log) {
  static const QRegularExpression re(
      QStringLiteral("^texto (\\S+) (\\S+) (\\S+) (\\S+) (izq|centro|dch)( recorta)? '(.*)'$"));
  std::vector<Pagina> out;
  bool bold = false;
  // Keyed by top, so rows come out sorted by y, and texts with exactly the same y share a row.
  std::map<double, Fila> filas;
  auto cierra = [&] {
    // Before the first "pagina" line there is no page, so pending rows stay in the map.
    if (out.empty()) return;
    for (auto& [y, f] : filas) out.back().filas.push_back(f);
    filas.clear();
  };
  for (const QString& l : log) {
    if (l == QLatin1String("pagina")) {
      cierra();
      out.emplace_back();
      continue;
    }
    // Lines before the first "pagina" belong to no page and are dropped.
    if (out.empty()) continue;
    out.back().lineas << l;
    // Bold lasts until the next "font" line, even across pages.
    if (l.startsWith(QLatin1String("font "))) bold = l.endsWith(QLatin1String(" B"));
    const QRegularExpressionMatch m = re.match(l);
    // Texts with an empty quoted part are kept in lineas but make no cell.
    if (!m.hasMatch() || m.captured(7).isEmpty()) continue;
    Texto t{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(5), m.captured(7), bold};
    Fila& f = filas[t.y];
    f.y = t.y;
    f.textos.push_back(t);
  }
  // The last page has no "pagina" line after it, so its rows are closed here.
  cierra();
  return out;
}

Registro::Registro() {
  TInfDestino d;
  // Landscape only when PRNORIENTACION() returns 2 at the moment the engine is made.
  d.bCrea = [this] {
    ++creados;
    orientacion = PRNORIENTACION();
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             orientacion == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    auto prn = std::make_unique<TQkPrn>(std::make_unique<TPrnCanvasLog>(layout));
    prn->lVentanas = false;
    return prn;
  };
  // The cast holds because bCrea always builds the engine on a TPrnCanvasLog.
  d.bFin = [this](TQkPrn& prn) { log = static_cast<TPrnCanvasLog&>(prn.Canvas()).aLog; };
  SETINFDESTINO(d);
}

// Puts back the default destination, so the callbacks that capture this are not used afterwards.
Registro::~Registro() { SETINFDESTINO({}); }

void GanaderiasConDireccion() {
  auto c = [](const char* name, int width) { return xb::FieldDef{name, 'C', static_cast<uint16_t>(width), 0}; };
  std::vector<xb::FieldDef> fields = {c("SIGLA", 2),      c("GANADERO", 40), {"ALTA", 'D', 8, 0}, c("CONTROLADO", 2),
                                      c("DIRECCION", 40), c("POBLACION", 30), c("TELEFONO", 15)};
  xb::LayoutFields(&fields);
  dtest::Escribe("GANADERIA", fields,
                 {
                     {"AB", "Hermanos Alonso Benito S.C.", QDate(1995, 3, 14), "01", "Camino de la Vega, 3",
                      "Villalpando", "980 55 12 34"},
                     {"BG", "Ganados Blanco García S.L.", QDate(1998, 9, 1), "02", "Ctra. de Toro km 4; nave 2",
                      "Fuentesaúco", "980 60 11 22"},
                     {"CR", "Cristina Rodríguez Fernández", QDate(2003, 1, 20), "09", "Plaza Mayor 1",
                      "Benavente", ""},
                 });
}

}  // namespace rtest
