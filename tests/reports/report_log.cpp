#include "report_log.h"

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
  std::map<double, Fila> filas;
  auto cierra = [&] {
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
    if (out.empty()) continue;
    out.back().lineas << l;
    if (l.startsWith(QLatin1String("font "))) bold = l.endsWith(QLatin1String(" B"));
    const QRegularExpressionMatch m = re.match(l);
    if (!m.hasMatch() || m.captured(7).isEmpty()) continue;
    Texto t{m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(5), m.captured(7), bold};
    Fila& f = filas[t.y];
    f.y = t.y;
    f.textos.push_back(t);
  }
  cierra();
  return out;
}

Registro::Registro() {
  TInfDestino d;
  d.bCrea = [this] {
    ++creados;
    orientacion = PRNORIENTACION();
    const QPageLayout layout(QPageSize(QPageSize::A4),
                             orientacion == 2 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    auto prn = std::make_unique<TQkPrn>(std::make_unique<TPrnCanvasLog>(layout));
    prn->lVentanas = false;
    return prn;
  };
  d.bFin = [this](TQkPrn& prn) { log = static_cast<TPrnCanvasLog&>(prn.Canvas()).aLog; };
  SETINFDESTINO(d);
}

Registro::~Registro() { SETINFDESTINO({}); }

}  // namespace rtest
