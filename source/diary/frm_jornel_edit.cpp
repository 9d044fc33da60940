/*
 * Builds the modal entry editor, opens a dataset of its own on the day view's data source, and
 * writes the edited entry back when the user accepts. The constructor sets the dataset's open
 * hooks before ABREDATOS is called. DbfOpen attaches the index, and DbflPostOpen adds the display
 * texts and the conversions of typed texts. CreateForm builds the widgets and the exit checks, and
 * FormInitialize then styles the form and attaches the lookups. BtnAceptarClick refuses an empty
 * date or an unchanged copy. Otherwise Graba writes all fields for a new record, or only the
 * changed fields for an edited one, and records nRecnoGrabado.
 */
#include "diary/frm_jornel_edit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/abre_datos.h"
#include "diary/frm_jornel.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/exit_checks.h"
#include "lib/form_aspect.h"
#include "lib/frm_lee_fecha_calendario.h"
#include "lib/lee_codigos.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "lib/upper_input.h"
#include "qt/browse.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

// Fixed client size in pixels. The panel at (15,15), 470 x 201, and the button row at y 231 with
// height 25 both fit inside it.
constexpr int kClientWidth = 501;
constexpr int kClientHeight = 271;
// Row n of the panel sits at y = 10 + 25n. Row 6 (Estado) is at 160, and its bottom at 181 stays
// inside the panel's 201 pixels.
constexpr int kFila = 25;
constexpr int kPrimeraFila = 10;

// Texto turns a value's ANSI bytes into a QString. Ansi does the reverse and wraps the result as a
// character value, the form every typed text takes on its way into FieldPut.
QString Texto(const xb::Value& v) { return xb::qt::FromAnsi(v.str); }

xb::Value Ansi(const QString& c) { return xb::Value::Char(xb::qt::ToAnsi(c)); }

// The state list in its order (TFrmJornelEdit::kCodigosEstado gives their codes).
const char* const kEstados[] = {"Pendiente", "Realizado", "Cancelado", "Traspasado"};

}  // namespace

// CreateForm must run before FormInitialize, which styles and hooks the widgets it creates.
TFrmJornelEdit::TFrmJornelEdit(TFrmJornel* oJornel_) : QDialog(oJornel_), oJornel(oJornel_) {
  oDbf = std::make_unique<xb::Dataset>(&oJornel->oCdxDataSource1);
  oDbf->table = "jornel.dat";
  oDbf->process = "JORNELEDIT";
  // With reuse_deleted set, an addition may take a deleted record's place instead of growing the
  // table.
  oDbf->reuse_deleted = true;
  oDbf->on_open = [this](xb::Dataset&) { return DbfOpen(); };
  oDbf->on_post_open = [this](xb::Dataset&) {
    DbflPostOpen();
    return true;
  };
  CreateForm();
  ABREDATOS(oDbf.get());
  FormInitialize();
}

// Clearing the focus first lets a pending field check run while the widgets and the dataset still
// exist. Only after that are the edit buffer and the dataset closed.
TFrmJornelEdit::~TFrmJornelEdit() {
  // While the fields are whole: the focus leaving them runs their event filters.
  if (QWidget* w = focusWidget()) w->clearFocus();
  // The buffer may still be open here, for example after an accept that was refused and never
  // ended in done. It is dropped so that nothing half-edited outlives the dialog.
  if (oDbf->Editing()) oDbf->Cancel();
  oDbf->Close();
}

// ------------------------------------------------------------------------ layout

void TFrmJornelEdit::CreateForm() {
  // A dialog border and a caption, but no system menu and so no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Editar entrada en jornel"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  setFixedSize(kClientWidth, kClientHeight);

  oPanel = new QFrame(this);
  oPanel->setObjectName(QStringLiteral("oPanel"));
  oPanel->setGeometry(15, 15, 470, 201);
  oPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);

  // fila(3) is 10 + 75 = 85. Labels sit 2 pixels lower than their fields so that the texts line
  // up.
  auto fila = [](int n) { return kPrimeraFila + n * kFila; };
  auto etiqueta = [this, &fila](int n, const char* cTexto) {
    auto* l = new QLabel(QString::fromUtf8(cTexto), oPanel);
    l->setGeometry(15, fila(n) + 2, 62, 17);
    return l;
  };
  // nLargo caps what can be typed: 8 characters for the date, 5 for the time and the number, and 2
  // for each code.
  auto campo = [this, &fila](int n, const char* cNombre, int nAncho, int nLargo) {
    auto* e = new QLineEdit(oPanel);
    e->setObjectName(QString::fromLatin1(cNombre));
    e->setGeometry(80, fila(n), nAncho, 20);
    e->setMaxLength(nLargo);
    return e;
  };
  auto nombre = [this, &fila](int n, const char* cNombre) {
    auto* l = new QLabel(oPanel);
    l->setObjectName(QString::fromLatin1(cNombre));
    l->setGeometry(190, fila(n) + 2, 270, 17);
    l->setProperty("dataLabel", true);
    return l;
  };

  // The assignment inside setBuddy both stores the field and makes the label's mnemonic move the
  // focus to it.
  etiqueta(0, "Fecha:")->setBuddy(oFecha = campo(0, "oFecha", 75, 8));
  etiqueta(1, "Hora:")->setBuddy(oHora = campo(1, "oHora", 50, 5));
  etiqueta(2, "Evento:")->setBuddy(oEvento = campo(2, "oEvento", 30, 2));
  etiqueta(3, "Trabajo:")->setBuddy(oTrabajo = campo(3, "oTrabajo", 30, 2));
  etiqueta(4, "Número:")->setBuddy(oNumero = campo(4, "oNumero", 50, 5));
  etiqueta(5, "Técnico:")->setBuddy(oTecnico = campo(5, "oTecnico", 30, 2));
  auto* oEstadoLbl = etiqueta(6, "Estado:");
  oEstado = new QComboBox(oPanel);
  oEstado->setObjectName(QStringLiteral("oEstado"));
  oEstado->setGeometry(80, fila(6), 100, 21);
  for (const char* c : kEstados) oEstado->addItem(QString::fromLatin1(c));
  // No state is chosen until FormInitialize picks the first one. The event filter sends key
  // presses in the list to EstadoChar.
  oEstado->setCurrentIndex(-1);
  oEstado->installEventFilter(this);
  oEstadoLbl->setBuddy(oEstado);

  oEventoTxt = nombre(2, "oEventoTxt");
  oTrabajoTxt = nombre(3, "oTrabajoTxt");
  oTecnicoTxt = nombre(5, "oTecnicoTxt");

  // Only the time and the three code fields are forced to capitals; the date and the number are
  // not.
  for (QLineEdit* e : {oHora, oEvento, oTrabajo, oTecnico}) MAYUSCULAS(e);
  oNumero->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setGeometry(304, 231, 80, 25);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmJornelEdit::BtnAceptarClick);
  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  oBtnCancelar->setGeometry(404, 231, 80, 25);
  connect(oBtnCancelar, &QPushButton::clicked, this, &TFrmJornelEdit::BtnCancelarClick);
  oBtnRepetir = new QPushButton(QStringLiteral("&Repetir..."), this);
  oBtnRepetir->setGeometry(15, 231, 80, 25);
  oBtnRepetir->setToolTip(QString::fromUtf8("Grabar la anotación y repetirla cada cierto tiempo"));
  // lRepetir is set before accepting so the caller can read it after exec returns. If the dialog
  // is still visible, the accept was refused, so the flag is cleared and a later plain Aceptar
  // does not repeat the entry.
  connect(oBtnRepetir, &QPushButton::clicked, this, [this] {
    lRepetir = true;
    BtnAceptarClick();
    if (isVisible()) lRepetir = false;
  });
  // Enter moves between the fields; no button takes it unless it has the focus.
  for (QPushButton* b : {oBtnAceptar, oBtnCancelar, oBtnRepetir}) b->setAutoDefault(false);

  // The tab order follows the rows down the panel, then Aceptar, Cancelar and Repetir. Each pair
  // links the previous widget to the next.
  QWidget* aOrden[] = {oFecha, oHora, oEvento, oTrabajo, oNumero,
                       oTecnico, oEstado, oBtnAceptar, oBtnCancelar, oBtnRepetir};
  for (size_t i = 1; i < std::size(aOrden); ++i) setTabOrder(aOrden[i - 1], aOrden[i]);

  // No check runs on the way to Cancelar, the date's neither: asking for a date
  // while the user is giving up helps nobody, and accepting asks for it anyway.
  oChecks_ = new TExitChecks(this);
  // Moving to Cancelar skips the check of the field being left. The state list has no exit check.
  const QList<QWidget*> aCancelar{oBtnCancelar};
  oChecks_->Add(oFecha, [this](QWidget* w) { return FechaExit(w); }, aCancelar);
  oChecks_->Add(oHora, [this](QWidget* w) { return HoraExit(w); }, aCancelar);
  oChecks_->Add(oEvento, [this](QWidget* w) { return EventoExit(w); }, aCancelar);
  oChecks_->Add(oTrabajo, [this](QWidget* w) { return TrabajoExit(w); }, aCancelar);
  oChecks_->Add(oNumero, [this](QWidget* w) { return NumeroExit(w); }, aCancelar);
  oChecks_->Add(oTecnico, [this](QWidget* w) { return TecnicoExit(w); }, aCancelar);
  oChecks_->SetAceptar(oBtnAceptar);
}

// Order matters here. The state fallback runs before Inicializa fills the name labels, and the
// date takes the focus last.
void TFrmJornelEdit::FormInitialize() {
  ASPECTOFORM(this);
  ASPECTODATOS(oPanel);
  SETMODOEDIT(this);
  // Falls back to Pendiente (index 0) only when nothing has chosen a state yet.
  if (oEstado->currentIndex() < 0) oEstado->setCurrentIndex(0);
  LEEFECHA(oFecha, this);
  LEEGANADERIA(oEvento, this, oJornel->oDbfGanaderia.get());
  LEETRABAJO(oTrabajo, this, oJornel->oDbfTrabajo.get());
  LEETECNICO(oTecnico, this, oJornel->oDbfControlador.get());
  Inicializa();
  oFecha->setFocus();
}

// --------------------------------------------------------------------- dataset

bool TFrmJornelEdit::DbfOpen() { return oDbf->AddIndex("Jornel.ind"); }

// Registered after open. The calculated fields format stored values for display, and the set hooks
// convert typed texts before they are stored.
void TFrmJornelEdit::DbflPostOpen() {
  // What the fields show of the record...
  oDbf->AddCalculatedField("TxtFecha", [](xb::Dataset& d) {
    return Ansi(DTOC2(JDNTODATE(d.FieldGet("FECHA").jdn)));
  });
  oDbf->AddCalculatedField("HoraTxt", [](xb::Dataset& d) {
    return Ansi(SHOWHORA(Texto(d.FieldGet("HORA"))));
  });
  oDbf->AddCalculatedField("NumeroTxt", [](xb::Dataset& d) {
    const double n = d.FieldGet("NUMERO").num;
    // A zero number shows as "0". Any other number goes through NUMEROJORNEL, the same formatter
    // NumeroExit uses.
    return Ansi(n == 0 ? QStringLiteral("0") : NUMEROJORNEL(n));
  });
  // ...and what a text written into the record's fields stores.
  oDbf->SetSetHook("FECHA", [](const xb::Value& v) {
    // Only character values are converted; a value that already has its field's type passes
    // unchanged. A date text is trimmed, parsed and stored as a day number.
    if (v.type != xb::Type::kChar) return v;
    return xb::Value::Date(DATETOJDN(TEXTTODATE(Texto(v).trimmed())));
  });
  oDbf->SetSetHook("HORA", [](const xb::Value& v) {
    if (v.type != xb::Type::kChar) return v;
    // The colon is dropped, so "12:30" is stored as "1230".
    return Ansi(Texto(v).remove(QLatin1Char(':')).trimmed());
  });
  oDbf->SetSetHook("NUMERO", [](const xb::Value& v) {
    if (v.type != xb::Type::kChar) return v;
    // The stored value is what VALNUMERO reads, so "1.234" is stored as 1234.
    return xb::Value::Num(VALNUMERO(Texto(v)));
  });
}

void TFrmJornelEdit::GrabaCampoCalc(int nCampo) {
  // The raw field text goes through the HORA or NUMERO set hook. Any nCampo other than 1 or 2
  // writes nothing.
  if (nCampo == 1) oDbf->FieldPut("HORA", Ansi(oHora->text()));
  if (nCampo == 2) oDbf->FieldPut("NUMERO", Ansi(oNumero->text()));
}

// ------------------------------------------------------------------ accepting

QStringList TFrmJornelEdit::Seis() const {
  // The order is date, time, number, event, technician, job. This matches aCopy and aInicial_, not
  // the screen order, where the job comes before the number.
  return {oFecha->text().trimmed(),  oHora->text().trimmed(),    oNumero->text().trimmed(),
          oEvento->text().trimmed(), oTecnico->text().trimmed(), oTrabajo->text().trimmed()};
}

void TFrmJornelEdit::BtnAceptarClick() {
  // The date is tested before the exit checks, so an empty date is refused even when its field was
  // never entered.
  if (oFecha->text().trimmed().isEmpty()) {
    ERROR(QStringLiteral("Ha de indicar la fecha de la anotación"));
    oChecks_->Enfoca(oFecha);
    return;
  }
  // The field just left has not been checked yet: its value must be sound before it
  // is compared with the copied one or written.
  if (!oChecks_->Acepta()) return;
  if (aCopy.has_value()) {
    QStringList aCopia;
    // Both sides are trimmed before comparing. The state is not among the six values, so a copy
    // that differs only in state is still refused.
    for (const QString& c : *aCopy) aCopia << c.trimmed();
    if (Seis() == aCopia) {
      ERROR(QStringLiteral("No se puede duplicar la anotación, no se ha modificado ningún dato"));
      oChecks_->Enfoca(oFecha);
      return;
    }
  }
  // A failed write still closes the dialog, with kCancelar.
  done(Graba() ? kAceptar : kCancelar);
}

bool TFrmJornelEdit::Graba() {
  if (!oDbf->Editing()) return false;
  // An entry being changed takes only what the user changed: another seat's change to
  // any other field stays.
  const bool lTodo = oDbf->Appending();
  auto cambia = [&](int i, const QString& cAhora) {
    // A field counts as changed when appending, when no snapshot of six values exists (Recuerda
    // runs only in Edita), or when the trimmed texts differ. For example, an initial " 12" and a
    // current "12" count as unchanged.
    return lTodo || aInicial_.size() != 6 || aInicial_.at(i).trimmed() != cAhora.trimmed();
  };
  if (cambia(0, oFecha->text())) oDbf->FieldPut("FECHA", Ansi(oFecha->text()));
  if (cambia(1, oHora->text())) GrabaCampoCalc(1);
  if (cambia(2, oNumero->text())) GrabaCampoCalc(2);
  if (cambia(3, oEvento->text())) oDbf->FieldPut("EVENTO", Ansi(oEvento->text()));
  if (cambia(4, oTecnico->text())) oDbf->FieldPut("CONTROLA", Ansi(oTecnico->text()));
  if (cambia(5, oTrabajo->text())) oDbf->FieldPut("TRABAJO", Ansi(oTrabajo->text()));
  // An index of -1 is stored as Pendiente. Realizado (index 1) stores 'R' from " RCT".
  const int nEstado = std::max(oEstado->currentIndex(), 0);
  if (lTodo || nEstado != nEstadoInicial_) {
    oDbf->FieldPut("ESTADO", xb::Value::Char(std::string(1, kCodigosEstado[nEstado])));
  }
  if (!lTodo) {
    // Written into a record another seat deleted meanwhile, the change would be lost
    // at best, and land in somebody else's entry once the record is taken again.
    oDbf->Refresh();
    if (oDbf->Deleted()) {
      oDbf->Cancel();
      xb::ReportDataEvent(xb::DataEvent::kRecordMoved, oDbf->table,
                          xb::Status::NotFound("the entry was deleted"));
      return false;
    }
  }
  if (!oDbf->Update()) return false;
  // nRecnoGrabado changes only after a successful Update. Callers read it for the repeat and the
  // list position.
  nRecnoGrabado = oDbf->RecNo();
  return true;
}

void TFrmJornelEdit::BtnCancelarClick() {
  if (oDbf->Editing()) oDbf->Cancel();
  done(kCancelar);
}

// Qt's reject, reached with Escape among other routes, goes through BtnCancelarClick so the edit
// buffer is cancelled too.
void TFrmJornelEdit::reject() {
  // Escape is Cancelar.
  BtnCancelarClick();
}

int TFrmJornelEdit::exec() {
  TShowHook<TFrmJornelEdit>::Arm(this);
  return QDialog::exec();
}

void TFrmJornelEdit::SetShowHook(std::function<void(TFrmJornelEdit*)> bHook) {
  TShowHook<TFrmJornelEdit>::Set(std::move(bHook));
}

