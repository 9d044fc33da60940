#include "diary/frm_jornel.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "data/code_text.h"
#include "data/abre_datos.h"
#include "diary/jornel_conflictos.h"
#include "diary/jornel_text.h"
#include "lib/app_data.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/lee_codigos.h"
#include "lib/qk_messages.h"
#include "qt/browse.h"
#include "qt/layout_font.h"
#include "qt/live_watch.h"
#include "qt/text_codec.h"

namespace {

constexpr int kPanelAlto = 25;

// One table of the page: the file, the index file its opening attaches, and whether
// an addition takes a deleted record first.
struct TTabla {
  std::unique_ptr<xb::Dataset> TFrmJornel::*oMiembro;
  const char* cTabla;
  const char* cIndice;
  bool lReusa;
};

const TTabla kTablas[] = {
    {&TFrmJornel::oDbfJornel, "jornel.dat", "Jornel.ind", true},
    {&TFrmJornel::oDbfTrabajo, "trabajo.dat", "Trabajo.ind", true},
    {&TFrmJornel::oDbfControlador, "controla.dat", "Controla.ind", false},
    {&TFrmJornel::oDbfGanaderia, "ganaderi.dat", "Ganaderi.ind", true},
    {&TFrmJornel::oDbfGanBaja, "GanBaja.dat", "GanBaja.ind", true},
    {&TFrmJornel::oDbfEvento, "evento.dat", "Evento.ind", true},
    {&TFrmJornel::oDbfFiesta, "fiestas.dat", "Fiestas.ind", true},
};

xb::Value Texto(const QString& cTexto) { return xb::Value::Char(xb::qt::ToAnsi(cTexto)); }

QString TextoDe(const xb::Value& v) { return xb::qt::FromAnsi(v.str).trimmed(); }

xb::Value FechaTexto(const xb::Value& v) { return Texto(DTOC2(JDNTODATE(v.jdn))); }

// The page whose events the farm lookups offer with Shift. The import makes a new page
// before the old one goes: the old one must not take the new one's events away.
TFrmJornel* gEventosLee = nullptr;

}  // namespace

TFrmJornel::TFrmJornel() {
  for (const TTabla& t : kTablas) {
    auto oDbf = std::make_unique<xb::Dataset>(&oCdxDataSource1);
    oDbf->table = t.cTabla;
    oDbf->process = "GENERAL";
    oDbf->reuse_deleted = t.lReusa;
    const std::string cIndice = t.cIndice;
    oDbf->on_open = [cIndice](xb::Dataset& d) { return d.AddIndex(cIndice); };
    this->*(t.oMiembro) = std::move(oDbf);
  }
  oDbfCruce = std::make_unique<xb::Dataset>(&oCdxDataSource1);
  oDbfCruce->table = "jornel.dat";
  oDbfCruce->process = "GENERAL";
  oDbfCruce->on_open = [](xb::Dataset& d) { return d.AddIndex("Jornel.ind"); };
}

TFrmJornel::~TFrmJornel() {
  if (gEventosLee == this) {
    gEventosLee = nullptr;
    SETEVENTOSLEE({});
  }
  // The grid and the hooks point at the datasets, which go before the child widgets.
  if (oBrowse != nullptr) oBrowse->SetDataset(nullptr);
  oCdxDataSource1.CloseAll();
}

TBrowseColumn* TFrmJornel::Columna(TColumna nColumna) const {
  return nColumna >= 0 && nColumna < kColumnas ? aColumnas[nColumna] : nullptr;
}

void TFrmJornel::CreateForm() {
  setObjectName(QStringLiteral("FrmJornel"));
  setWindowTitle(QStringLiteral("FrmJornel"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  resize(492, 266);

  AbreDatos();
  gEventosLee = this;
  SETEVENTOSLEE([] { return gEventosLee != nullptr ? gEventosLee->oDbfEvento.get() : nullptr; });
  CreaCabecera();
  CreaBrowse();
  CreaPopup();

  auto* oLayout = new QVBoxLayout(this);
  oLayout->setContentsMargins(0, 0, 0, 0);
  oLayout->setSpacing(0);
  oLayout->addWidget(oPanel1);
  oLayout->addWidget(oBrowse, 1);

  FormInitialize();
}

// --------------------------------------------------------------------- datasets

void TFrmJornel::AbreDatos() {
  for (const TTabla& t : kTablas) {
    xb::Dataset* oDbf = (this->*(t.oMiembro)).get();
    InsertComponent(oDbf, [oDbf] { oDbf->Close(); });
  }

  // Farms and retired farms: the date of joining (and leaving) as dates, and the
  // technician who controls the farm by name.
  auto bControlado = [this](const xb::Value& v) {
    const QString cCodigo = TextoDe(v);
    const QString cNombre = TECNICOTXT(cCodigo, oDbfControlador.get());
    return Texto(cNombre.isEmpty() ? cCodigo : cCodigo + QStringLiteral("  ") + cNombre);
  };
  oDbfGanaderia->on_post_open = [bControlado](xb::Dataset& d) {
    d.SetGetHook("ALTA", FechaTexto);
    d.SetGetHook("CONTROLADO", bControlado);
    return true;
  };
  oDbfGanBaja->on_post_open = [bControlado](xb::Dataset& d) {
    d.SetGetHook("ALTA", FechaTexto);
    d.SetGetHook("BAJA", FechaTexto);
    d.SetGetHook("CONTROLADO", bControlado);
    return true;
  };

  // Holidays are typed as texts: a date in any of the short forms, and "S" for a day
  // nobody works.
  oDbfFiesta->on_post_open = [](xb::Dataset& d) {
    d.SetSetHook("FECHA", [](const xb::Value& v) {
      if (v.type != xb::Type::kChar) return v;
      return xb::Value::Date(DATETOJDN(TEXTTODATE(xb::qt::FromAnsi(v.str))));
    });
    d.SetSetHook("FESTIVO", [](const xb::Value& v) {
      if (v.type != xb::Type::kChar) return v;
      return xb::Value::Char(!v.str.empty() && v.str[0] == 'S' ? "S" : " ");
    });
    return true;
  };

  // The diary shows codes by their names; what is stored stays as it is.
  oDbfJornel->on_post_open = [this](xb::Dataset& d) {
    d.AddCalculatedField("TxtFecha",
                         [](xb::Dataset& e) { return FechaTexto(e.FieldGet("FECHA")); });
    d.SetGetHook("HORA", [](const xb::Value& v) {
      return Texto(SHOWHORA(xb::qt::FromAnsi(v.str)));
    });
    d.SetGetHook("NUMERO", [](const xb::Value& v) { return Texto(NUMEROJORNEL(v.num)); });
    d.SetGetHook("TRABAJO", [this](const xb::Value& v) {
      const QString cCodigo = xb::qt::FromAnsi(v.str);
      return Texto(cCodigo + QStringLiteral("  ") + TRABAJOTXT(cCodigo, oDbfTrabajo.get()));
    });
    d.SetGetHook("CONTROLA", [this](const xb::Value& v) {
      const QString cCodigo = xb::qt::FromAnsi(v.str);
      return Texto(cCodigo + QStringLiteral("  ") + TECNICOTXT(cCodigo, oDbfControlador.get()));
    });
    d.SetGetHook("EVENTO", [this, &d](const xb::Value&) {
      return Texto(EVENTOTXT(&d, oDbfGanaderia.get(), oDbfGanBaja.get(), oDbfEvento.get()));
    });
    d.SetGetHook("ESTADO", [](const xb::Value& v) {
      return Texto(ESTADO(xb::qt::FromAnsi(v.str)));
    });
    return true;
  };

  for (const TTabla& t : kTablas) AbreTabla((this->*(t.oMiembro)).get());

  xb::Dataset* oCruce = oDbfCruce.get();
  InsertComponent(oCruce, [oCruce] { oCruce->Close(); });
  AbreCruce();
}

void TFrmJornel::AbreCruce() {
  // Whatever kept the diary closed has been told already: the look-ups just go without.
  if (oDbfCruce->active() || !oDbfJornel->active()) return;
  if (oDbfCruce->Open() && !oDbfCruce->SetOrder("Fecha")) oDbfCruce->Close();
}

bool TFrmJornel::AbreTabla(xb::Dataset* oDbf) {
  const std::string cRuta = oCdxDataSource1.Resolve(oDbf->table);
  std::error_code ec;
  // A table that is not there yet (farms and technicians come with the first import)
  // is no failure: what needs it shows the bare codes.
  if (!std::filesystem::exists(cRuta, ec)) return false;
  return ABREDATOS(oDbf);
}

// ----------------------------------------------------------------------- layout

void TFrmJornel::CreaCabecera() {
  oPanel1 = new QWidget(this);
  oPanel1->setObjectName(QStringLiteral("oPanel1"));
  oPanel1->setFixedHeight(kPanelAlto);

  oHoy = new QLabel(oPanel1);
  oHoy->setObjectName(QStringLiteral("oHoy"));
  QFont oNegrita = xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10);
  oNegrita.setBold(true);
  oHoy->setFont(oNegrita);
  oHoy->setGeometry(10, 4, 270, 17);
  oHoy->installEventFilter(this);

  oFiesta = new QLabel(oPanel1);
  oFiesta->setObjectName(QStringLiteral("oFiesta"));
  oFiesta->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  oFiesta->setGeometry(290, 5, 190, 17);
}

void TFrmJornel::CreaBrowse() {
  oBrowse = new TBrowse(this);
  oBrowse->setObjectName(QStringLiteral("oBrowse"));
  oBrowse->SetDataset(oDbfJornel.get());
  oBrowse->SetMultiSelect(true);
  CreaColumnas();
  oBrowse->SetKeyHandler([this](QKeyEvent* e) { return BrowseKeyDown(e); });
  // Enter edits the entry: the program's rule that Enter moves to the next control
  // must leave the grid's Enter alone.
  oBrowse->setProperty("wantsEnter", true);
  // The columns follow the grid's own width: a page built inside a window that is
  // already up (the import builds a new one) is sized before its layout places the
  // grid, and the grid only takes its width afterwards.
  oBrowse->installEventFilter(this);
  connect(oBrowse, &TBrowse::DoubleClicked, this, [this](int) { BrowseDblClick(); });
  connect(oBrowse, &TBrowse::ContextMenu, this,
          [this](const QPoint& g, const QPoint& v, int r) { BrowseContextMenu(g, v, r); });
  connect(oBrowse, &TBrowse::RightButtonDown, this, [this] { MuestraFiesta(); });
  connect(oBrowse, &TBrowse::CurrentChanged, this, [this] {
    MuestraFiesta();
    ActualizaResumen();
  });

  // Other seats' writes: the diary, and the tables whose names and holidays the rows
  // show; a change of state within the period counted for the status bar as well.
  for (xb::Dataset* oDbf : {oDbfTrabajo.get(), oDbfControlador.get(), oDbfGanaderia.get(),
                            oDbfGanBaja.get(), oDbfEvento.get(), oDbfFiesta.get()}) {
    oBrowse->WatchAlso(oDbf);
  }
  oBrowse->SetAlsoChanged([this] { return ResumenCaducado(); });
  oBrowse->SetLive(TLiveWatch::kDefaultInterval);
  connect(oBrowse, &TBrowse::OutsideRefreshed, this, [this] {
    MuestraFiesta();
    ActualizaResumen(true);
  });
}

void TFrmJornel::FormInitialize() {
  oHoy->setText(FechaLarga(FECHAHOY()));
  lInsemina = AppData().lInsemina;
  if (lInsemina) {
    for (TColumna n : {kColTipo, kColProtocolo, kColEsponjas, kColEnviado, kColConfirmado}) {
      aColumnas[n]->SetVisible(true);
    }
  }
  if (oDbfJornel->active()) oDbfJornel->Seek(DATETODTOS(FECHAHOY()), true);
  Sincroniza();
  AjustaColumnas();
}

QString TFrmJornel::FechaLarga(const QDate& dFecha) {
  if (!dFecha.isValid()) return {};
  return DIA(dFecha) + QStringLiteral(", ") + QString::number(dFecha.day()) +
         QStringLiteral(" de ") + MES(dFecha) + QStringLiteral(" de ") +
         QString::number(dFecha.year());
}

bool TFrmJornel::eventFilter(QObject* oWatched, QEvent* oEvent) {
  if (oWatched == oBrowse && oEvent->type() == QEvent::Resize) AjustaColumnas();
  if (oWatched == oHoy && oEvent->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(oEvent)->button() == Qt::LeftButton &&
      oHoy->rect().contains(static_cast<QMouseEvent*>(oEvent)->position().toPoint())) {
    HoyClick();
    return true;
  }
  return TFormFolder::eventFilter(oWatched, oEvent);
}

void TFrmJornel::resizeEvent(QResizeEvent* oEvent) {
  TFormFolder::resizeEvent(oEvent);
  AjustaColumnas();
}

// ---------------------------------------------------------------------- helpers

bool TFrmJornel::HayEntrada() const { return oDbfJornel->active() && !oDbfJornel->Eof(); }

void TFrmJornel::Sincroniza() {
  oBrowse->RefreshAll();
  MuestraFiesta();
  ActualizaResumen(true);
}

void TFrmJornel::MuestraFiesta() {
  if (oFiesta == nullptr) return;
  oFiesta->setText(HayEntrada() ? NombreFiesta(oDbfJornel->FieldGet("FECHA").jdn) : QString());
}

QString TFrmJornel::NombreFiesta(int32_t nJdn) { return NOMBREFIESTA(oDbfFiesta.get(), nJdn); }

bool TFrmJornel::EsFestivo(int32_t nJdn) { return ESFESTIVO(oDbfFiesta.get(), nJdn); }
