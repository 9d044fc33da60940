// The day view's commands on several entries at once: each selected entry is its own
// locked write through the diary's dataset, exactly as the command on one entry
// writes it, so each leaves its own history line and a failure touches no other.
//
// An entry another seat holds is not waited for in turn (forty locked entries would
// keep the user five seconds each): every entry is tried once, and those found locked
// are tried again together until the lock time-out has passed once, over all of them.
// What could not be done is told once at the end, naming the entries.
#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <thread>

#include "data/jornel_borra.h"
#include "dataset/lock_policy.h"
#include "diary/frm_jornel.h"
#include "lib/data_messages.h"
#include "lib/qk_messages.h"
#include "qt/browse.h"
#include "qt/browse_column.h"

namespace {

bool EnBlanco(const std::string& c) { return c.find_first_not_of(' ') == std::string::npos; }

// The failures of the table layer while a change of many entries runs: kept, not
// shown one by one. Puts the reporter and the lock time-out back on the way out.
class TRecogeFallos {
 public:
  explicit TRecogeFallos(xb::LockPolicy* oPolicy)
      : oPolicy_(oPolicy), oAntes_(*oPolicy), bReporter_(xb::CurrentDataReporter()) {
    xb::SetDataReporter([this](xb::DataEvent nEvento, const std::string& cTabla, const xb::Status& oStatus) {
      aEventos.push_back(nEvento);
      cUltimo = DATAEVENTTEXT(nEvento, cTabla, oStatus).value(0);
    });
    // One try each: the tries again come from the caller, over all the entries.
    oPolicy_->timeout = std::chrono::milliseconds(0);
  }
  ~TRecogeFallos() {
    *oPolicy_ = oAntes_;
    xb::SetDataReporter(bReporter_);
  }
  TRecogeFallos(const TRecogeFallos&) = delete;
  TRecogeFallos& operator=(const TRecogeFallos&) = delete;

  const xb::LockPolicy& antes() const { return oAntes_; }
  void Limpia() {
    aEventos.clear();
    cUltimo.clear();
  }
  // Another seat held the record or the index: worth another try.
  bool Bloqueo() const {
    for (xb::DataEvent n : aEventos) {
      if (n == xb::DataEvent::kRecordLocked || n == xb::DataEvent::kIndexLocked) return true;
    }
    return false;
  }

  std::vector<xb::DataEvent> aEventos;
  QString cUltimo;

 private:
  xb::LockPolicy* oPolicy_;
  xb::LockPolicy oAntes_;
  xb::DataReporter bReporter_;
};

// How many entries the final message names before it only counts the rest.
constexpr int kNombrados = 15;

}  // namespace

std::vector<uint32_t> TFrmJornel::Seleccion() {
  if (!oDbfJornel->active()) return {};
  return oBrowse->Selection();
}

bool TFrmJornel::HayVarias() {
  if (!oBrowse->HasSelection()) return false;
  // One entry left selected that is not the cursor's (Ctrl+click took the cursor's
  // out): the command is for that one, not for the entry under the cursor.
  const std::vector<uint32_t> aRecnos = Seleccion();
  return !(aRecnos.size() == 1 && HayEntrada() && aRecnos.front() == oDbfJornel->RecNo());
}

QString TFrmJornel::NombreEntrada(xb::Dataset& oDbf) {
  QString cNombre = BrowseFieldText(oDbf, "TxtFecha");
  const QString cHora = BrowseFieldText(oDbf, "HORA").trimmed();
  if (!cHora.isEmpty()) cNombre += QLatin1Char(' ') + cHora;
  const QString cEvento = BrowseFieldText(oDbf, "EVENTO").trimmed();
  if (!cEvento.isEmpty()) cNombre += QLatin1Char(' ') + cEvento;
  return cNombre;
}

QStringList TFrmJornel::EnLote(const std::vector<uint32_t>& aRecnos,
                               const std::function<bool(QString*)>& bEscribe) {
  struct TEntrada {
    uint32_t nRecno;
    QString cNombre;
    QString cMotivo;  // why it was not done; empty once done
  };
  xb::Dataset& oDbf = *oDbfJornel;
  const xb::Dataset::State oCursor = oDbf.SaveState();
  std::vector<TEntrada> aEntradas;
  aEntradas.reserve(aRecnos.size());
  for (uint32_t nRecno : aRecnos) {
    oDbf.GoTo(nRecno);
    const bool lEsta = !oDbf.Eof() && oDbf.RecNo() == nRecno;
    aEntradas.push_back({nRecno, lEsta ? NombreEntrada(oDbf) : QStringLiteral("nº %1").arg(nRecno),
                         QString()});
  }

  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::vector<TEntrada*> aBloqueadas;
  {
    TRecogeFallos oFallos(&oCdxDataSource1.lock_policy);
    auto bIntenta = [&](TEntrada& e) {
      oFallos.Limpia();
      oDbf.GoTo(e.nRecno);
      if (oDbf.Eof() || oDbf.RecNo() != e.nRecno) {
        e.cMotivo = QString::fromUtf8("otro usuario la ha borrado");
        return;
      }
      QString cRegla;
      const bool lHecho = bEscribe(&cRegla);
      if (oDbf.Editing()) oDbf.Cancel();
      if (lHecho) {
        e.cMotivo.clear();
      } else if (!cRegla.isEmpty()) {
        e.cMotivo = cRegla;
      } else if (oFallos.Bloqueo()) {
        e.cMotivo = QString::fromUtf8("otro usuario la tiene bloqueada");
      } else {
        e.cMotivo = oFallos.cUltimo.isEmpty() ? QString::fromUtf8("no se ha podido grabar") : oFallos.cUltimo;
      }
    };
    for (TEntrada& e : aEntradas) {
      bIntenta(e);
      if (!e.cMotivo.isEmpty() && oFallos.Bloqueo()) aBloqueadas.push_back(&e);
    }
    QElapsedTimer oReloj;
    oReloj.start();
    const auto nEspera = oFallos.antes().timeout;
    while (!aBloqueadas.empty() && std::chrono::milliseconds(oReloj.elapsed()) < nEspera) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::vector<TEntrada*> aOtra;
      for (TEntrada* e : aBloqueadas) {
        bIntenta(*e);
        if (!e->cMotivo.isEmpty() && oFallos.Bloqueo()) aOtra.push_back(e);
      }
      aBloqueadas.swap(aOtra);
    }
  }
  QApplication::restoreOverrideCursor();

  oDbf.RestoreState(oCursor);
  oBrowse->Refresh();
  MuestraFiesta();
  ActualizaResumen(true);

  QStringList aFallos;
  for (const TEntrada& e : aEntradas) {
    if (!e.cMotivo.isEmpty()) aFallos << e.cNombre + QStringLiteral(" (") + e.cMotivo + QLatin1Char(')');
  }
  return aFallos;
}

void TFrmJornel::AvisaLote(QStringList aFallos, int nTotal, int nAvisadas) {
  if (nAvisadas > 0) {
    const QString cEstado = QStringLiteral("(su estado no permite el borrado)");
    int nQuitadas = 0;
    for (auto it = aFallos.begin(); it != aFallos.end() && nQuitadas < nAvisadas;) {
      if (it->endsWith(cEstado)) {
        it = aFallos.erase(it);
        ++nQuitadas;
      } else {
        ++it;
      }
    }
    nTotal -= nQuitadas;
  }
  if (aFallos.isEmpty()) return;
  QStringList aLineas;
  aLineas << QStringLiteral("%1 de %2 entradas no se han podido cambiar:").arg(aFallos.size()).arg(nTotal);
  for (int i = 0; i < aFallos.size() && i < kNombrados; ++i) aLineas << aFallos[i];
  if (aFallos.size() > kNombrados) {
    aLineas << QString::fromUtf8("y %1 más.").arg(aFallos.size() - kNombrados);
  }
  ERROR(aLineas);
}

void TFrmJornel::CampoEnLote(const char* cCampo, const std::string& cValor) {
  const std::vector<uint32_t> aRecnos = Seleccion();
  if (aRecnos.empty()) return;
  const QStringList aFallos = EnLote(aRecnos, [this, cCampo, &cValor](QString*) {
    oDbfJornel->Edit();
    oDbfJornel->FieldPut(cCampo, xb::Value::Char(cValor));
    return oDbfJornel->Update();
  });
  AvisaLote(aFallos, static_cast<int>(aRecnos.size()));
}

void TFrmJornel::BajaEnLote() {
  const std::vector<uint32_t> aRecnos = Seleccion();
  if (aRecnos.empty()) return;
  // Only pending entries may go, as with one: the others are counted before asking.
  int nBorrables = 0;
  {
    const xb::Dataset::State oCursor = oDbfJornel->SaveState();
    for (uint32_t nRecno : aRecnos) {
      oDbfJornel->GoTo(nRecno);
      if (oDbfJornel->Eof()) continue;
      const std::string cEstado = oDbfJornel->FieldGet("ESTADO").str;
      if (EnBlanco(cEstado) || cEstado == "P") ++nBorrables;
    }
    oDbfJornel->RestoreState(oCursor);
  }
  if (nBorrables == 0) {
    ERROR(QStringLiteral("El estado de las citas seleccionadas no permite el borrado"));
    return;
  }
  QStringList aPregunta;
  aPregunta << QString::fromUtf8("¿Borrar las %1 anotaciones seleccionadas?").arg(nBorrables);
  const int nOtras = static_cast<int>(aRecnos.size()) - nBorrables;
  if (nOtras == 1) {
    aPregunta << QString::fromUtf8("(Otra no se borra: su estado no lo permite.)");
  } else if (nOtras > 1) {
    aPregunta << QString::fromUtf8("(Otras %1 no se borran: su estado no lo permite.)").arg(nOtras);
  }
  if (nBorrables == 1 && nOtras == 0) aPregunta[0] = QString::fromUtf8("¿Borrar la anotación seleccionada?");
  if (!MSGBORRAR(aPregunta)) return;

  const QStringList aFallos = EnLote(aRecnos, [this](QString* cRegla) {
    // The state as stored now: another seat may have closed the visit meanwhile.
    const std::string cEstado = oDbfJornel->FieldGet("ESTADO").str;
    if (!EnBlanco(cEstado) && cEstado != "P") {
      *cRegla = QStringLiteral("su estado no permite el borrado");
      return false;
    }
    return BORRAJORNEL(oDbfJornel.get());
  });
  if (oDbfJornel->Eof()) oDbfJornel->Skip(-1);
  Sincroniza();
  // Those the question already left out are not told again.
  AvisaLote(aFallos, static_cast<int>(aRecnos.size()), nOtras);
}
