/*
 * Lists the diary entries deleted in a date period and restores a chosen one. Busca checks both
 * date fields and reads the deletions from the history in the diary's directory. Llena turns each
 * deletion into a row, and Entrada builds the row's description from the record bytes stored with
 * the deletion. BtnRecuperarClick restores the selected entry, moves the day view onto the new
 * record, and reads the list again so it matches the files. exec searches once before showing, so
 * the dialog opens already filled.
 */
#include "diary/frm_borradas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/historial_dias.h"
#include "data/historial_tabla.h"
#include "diary/frm_historial.h"
#include "diary/frm_jornel.h"
#include "diary/historial_texto.h"
#include "diary/jornel_text.h"
#include "lib/config.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/qk_messages.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"
#include "qt/text_codec.h"

namespace {

// The deleted entry as the day view's messages name one: its day, time and farm or
// event, then its job and technician.
QString Entrada(const THistBorrada& b, const THistCatalogos& oCat) {
  // A deletion line keeps the whole record as it was, so each field is cut from it at the offset
  // and width given by the HISTJORNEL layout.
  const std::string& cRegistro = b.oBaja.cAntes;
  // Codes are named as they stand on the entry's own day.
  const int32_t nDia = HISTDIA(b.oBaja);
  auto bValor = [&](const char* cCampo) {
    for (const xb::FieldDef& f : HISTJORNEL()) {
      // A field that lies beyond the stored bytes gives an empty value, which is then left out of
      // the description.
      if (f.name == cCampo && cRegistro.size() >= f.offset + f.width) {
        return HISTVALOR(cCampo, cRegistro.substr(f.offset, f.width), nDia, oCat).trimmed();
      }
    }
    return QString();
  };
  QStringList a;
  // Example: a day, a time, an event named "A" and a job "B" with a blank technician give "day
  // time A, B".
  for (const char* c : {"FECHA", "HORA", "EVENTO"}) {
    const QString v = bValor(c);
    if (!v.isEmpty()) a << v;
  }
  QString cTexto = a.join(QLatin1Char(' '));
  for (const char* c : {"TRABAJO", "CONTROLA"}) {
    const QString v = bValor(c);
    if (!v.isEmpty()) cTexto += QStringLiteral(", ") + v;
  }
  return cTexto;
}

}  // namespace

TFrmBorradas::TFrmBorradas(TFrmJornel* oJornel, QWidget* oParent) : QDialog(oParent), oJornel_(oJornel) {
  CreateForm();
  const QDate dHoy = FECHAHOY();
  // Example: with HISTDIAS() at 30, Desde is today minus 29 days, so the period covers 30 days
  // counting today.
  oDesde->setText(DTOC2(dHoy.addDays(1 - HISTDIAS())));
  oHasta->setText(DTOC2(dHoy));
}

void TFrmBorradas::CreateForm() {
  setWindowTitle(QStringLiteral("Entradas borradas"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
  auto bFecha = [this](const char* cNombre) {
    auto* o = new QLineEdit(this);
    o->setObjectName(QString::fromLatin1(cNombre));
    o->setMaxLength(10);
    o->setFixedWidth(80);
    // Expands the short date forms as soon as the user leaves the field.
    connect(o, &QLineEdit::editingFinished, this, [o] { EDITFECHA(o); });
    return o;
  };
  oDesde = bFecha("oDesde");
  oHasta = bFecha("oHasta");
  oBuscar = new QPushButton(QStringLiteral("&Buscar"), this);
  oLista = new QTreeWidget(this);
  oLista->setObjectName(QStringLiteral("oLista"));
  oLista->setRootIsDecorated(false);
  oLista->setAlternatingRowColors(true);
  oLista->setHeaderLabels({QStringLiteral("Borrada"), QStringLiteral("Hora"), QStringLiteral("Usuario"),
                           QStringLiteral("Entrada"), QString::fromUtf8("Situación")});
  const int aAnchos[] = {65, 45, 90, 420};
  for (int i = 0; i < 4; ++i) oLista->setColumnWidth(i, aAnchos[i]);
  oLista->header()->setStretchLastSection(true);
  oRecuperar = new QPushButton(QStringLiteral("&Recuperar"), this);
  oSalir = new QPushButton(QStringLiteral("&Salir"), this);
  // Without this, Enter in a date field would press a button.
  for (QPushButton* b : {oBuscar, oRecuperar, oSalir}) b->setAutoDefault(false);
  connect(oBuscar, &QPushButton::clicked, this, [this] { Busca(); });
  connect(oRecuperar, &QPushButton::clicked, this, &TFrmBorradas::BtnRecuperarClick);
  connect(oSalir, &QPushButton::clicked, this, &QDialog::reject);
  connect(oLista, &QTreeWidget::currentItemChanged, this, [this] {
    const int n = oLista->indexOfTopLevelItem(oLista->currentItem());
    // Recuperar is enabled only for a row that exists in aBorradas and whose deletion is still
    // recoverable.
    oRecuperar->setEnabled(n >= 0 && n < static_cast<int>(aBorradas.size()) && aBorradas[n].lRecuperable);
  });

  auto* oPeriodo = new QHBoxLayout;
  oPeriodo->addWidget(new QLabel(QStringLiteral("Desde:"), this));
  oPeriodo->addWidget(oDesde);
  oPeriodo->addSpacing(15);
  oPeriodo->addWidget(new QLabel(QStringLiteral("Hasta:"), this));
  oPeriodo->addWidget(oHasta);
  oPeriodo->addSpacing(15);
  oPeriodo->addWidget(oBuscar);
  oPeriodo->addStretch(1);
  auto* oBotones = new QHBoxLayout;
  oBotones->addStretch(1);
  oBotones->addWidget(oRecuperar);
  oBotones->addWidget(oSalir);
  auto* oLayout = new QVBoxLayout(this);
  oLayout->setContentsMargins(15, 15, 15, 15);
  oLayout->addLayout(oPeriodo);
  oLayout->addWidget(oLista, 1);
  oLayout->addLayout(oBotones);
  resize(820, 400);
  ASPECTOFORM(this);
  SETMODOEDIT(this);
}

bool TFrmBorradas::Busca() {
  for (QLineEdit* o : {oDesde, oHasta}) {
    // A field that EDITFECHA rejects, or that still reads as no date, stops the search, and focus
    // goes to the first bad field.
    if (!EDITFECHA(o) || TEXTTODATE(o->text()).isNull()) {
      ERROR(QStringLiteral("Fecha incorrecta"));
      o->setFocus();
      return false;
    }
  }
  const QDate dDesde = TEXTTODATE(oDesde->text());
  const QDate dHasta = TEXTTODATE(oHasta->text());
  // Equal dates are accepted and search a single day.
  if (dHasta < dDesde) {
    ERROR(QStringLiteral("La fecha final es anterior a la inicial"));
    oHasta->setFocus();
    return false;
  }
  std::string cFallo;
  // Dates are passed as Julian day numbers; the recoverable span is passed too, so the data layer
  // can mark each deletion.
  aBorradas = HISTBORRADAS(DATETOJDN(dDesde), DATETOJDN(dHasta), HISTDIAS(),
                           oJornel_->oCdxDataSource1.directory, &cFallo);
  // The list is filled even when reading failed, so whatever was read shows behind the error.
  Llena();
  if (!cFallo.empty()) {
    ERROR(QString::fromStdString(cFallo));
    return false;
  }
  return true;
}

void TFrmBorradas::Llena() {
  const THistCatalogos oCat = HISTCATALOGOS(oJornel_);
  oLista->clear();
  for (const THistBorrada& b : aBorradas) {
    // A recovered entry is labelled "Recuperada" whatever its recoverable flag says; a recoverable
    // one shows no label.
    const QString cSituacion = b.lRecuperada  ? QStringLiteral("Recuperada")
                               : b.lRecuperable ? QString()
                                                : QStringLiteral("No recuperable");
    const THistLinea& l = b.oBaja;
    auto* oItem = new QTreeWidgetItem(
        oLista, {DTOC2(JDNTODATE(l.nFecha)), SHOWHORA(QString::fromStdString(l.cHora.substr(0, 4))),
                 xb::qt::FromAnsi(l.cUsuario).trimmed(), Entrada(b, oCat), cSituacion});
    // Every value the entry had, as its history shows the deletion.
    oItem->setToolTip(3, HISTENTRADATXT(l.cAntes, oCat));
  }
  // Selecting the first row also sets Recuperar's state through the currentItemChanged handler.
  if (oLista->topLevelItemCount() > 0) oLista->setCurrentItem(oLista->topLevelItem(0));
  const int n = oLista->indexOfTopLevelItem(oLista->currentItem());
  oRecuperar->setEnabled(n >= 0 && aBorradas[static_cast<size_t>(n)].lRecuperable);
}

void TFrmBorradas::BtnRecuperarClick() {
  const int n = oLista->indexOfTopLevelItem(oLista->currentItem());
  // Nothing happens without a selected row.
  if (n < 0 || n >= static_cast<int>(aBorradas.size())) return;
  uint32_t nNueva = 0;
  std::string cFallo;
  const bool lOk = HISTRECUPERA(aBorradas[static_cast<size_t>(n)].oBaja.nLinea, HISTDIAS(), &nNueva, &cFallo,
                                oJornel_->oCdxDataSource1.directory);
  if (!lOk) {
    ERROR(cFallo.empty() ? QStringLiteral("No se ha podido recuperar la entrada") : QString::fromStdString(cFallo));
  } else {
    // Only a successful recovery changes nRecuperada and moves the day view.
    nRecuperada = nNueva;
    oJornel_->VeEntrada(nNueva);
  }
  // What this or another seat did meanwhile shows in the list at once.
  std::string cIgnora;
  // The list is read again after a refusal as well, because another seat may have recovered the
  // entry. A read failure here is not shown.
  aBorradas = HISTBORRADAS(DATETOJDN(TEXTTODATE(oDesde->text())), DATETOJDN(TEXTTODATE(oHasta->text())),
                           HISTDIAS(), oJornel_->oCdxDataSource1.directory, &cIgnora);
  Llena();
  // The cursor stays at the same position when the new list is still long enough; otherwise
  // Llena's choice of the first row stands.
  if (n < oLista->topLevelItemCount()) oLista->setCurrentItem(oLista->topLevelItem(n));
}

int TFrmBorradas::exec() {
  // The result is ignored: after a wrong date or a read error the dialog still opens, with the
  // error already shown.
  Busca();
  TShowHook<TFrmBorradas>::Arm(this);
  return QDialog::exec();
}

void TFrmBorradas::SetShowHook(std::function<void(TFrmBorradas*)> bHook) {
  TShowHook<TFrmBorradas>::Set(std::move(bHook));
}

void MNUENTRADASBORRADAS(TFrmJornel* oJornel) {
  if (oJornel == nullptr) return;
  // The day view's top window is the parent, and the dialog lives only for this modal run.
  TFrmBorradas oForm(oJornel, oJornel->window());
  oForm.exec();
}
