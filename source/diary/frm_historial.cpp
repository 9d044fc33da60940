/*
 * Shows and prints the change history of one diary entry. HISTCATALOGOS collects the day view's
 * lookup tables, and HISTFILAS turns history lines into display rows: a field change becomes its
 * before and after values, and any other line becomes one text for the whole entry. TFrmHistorial
 * reads the lines for its record when it is built, then fills the list and enables printing only
 * when there are rows. MnuImprimir switches to landscape around IMPRIMEHISTORIAL, which prints the
 * same rows in columns. MNUHISTORIAL opens the dialog for the day view's current record, or shows
 * the read error instead.
 */
#include "diary/frm_historial.h"

#include <QAction>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "diary/frm_jornel.h"
#include "diary/historial_texto.h"
#include "diary/jornel_text.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/images.h"
#include "lib/config.h"
#include "lib/menu_hints.h"
#include "lib/qk_messages.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "qt/text_codec.h"

namespace {

// Minimum size of the client area; the width is also the tool bar's width.
constexpr int kAncho = 900;
constexpr int kAlto = 380;

const char* const kTitulos[] = {"Fecha", "Hora", "Usuario", "Campo", "Antes", "Después"};

// Printed column widths in mm, landscape: the values of a change take the room.
const std::vector<double> kColumnasPrn = {16, 11, 26, 72, 61, 61};

QString SinConfirmar(const QString& cCampo) { return cCampo + QStringLiteral(" (sin confirmar)"); }

}  // namespace

THistCatalogos HISTCATALOGOS(TFrmJornel* oJornel) {
  THistCatalogos oCat;
  // Without a day view every catalog stays null.
  if (oJornel != nullptr) {
    oCat.oGanaderia = oJornel->oDbfGanaderia.get();
    oCat.oGanBaja = oJornel->oDbfGanBaja.get();
    oCat.oEvento = oJornel->oDbfEvento.get();
    oCat.oTrabajo = oJornel->oDbfTrabajo.get();
    oCat.oControlador = oJornel->oDbfControlador.get();
  }
  return oCat;
}

std::vector<THistFila> HISTFILAS(const std::vector<THistLinea>& aLineas, TFrmJornel* oJornel, int32_t nDia) {
  const THistCatalogos oCat = HISTCATALOGOS(oJornel);
  std::vector<THistFila> aFilas;
  aFilas.reserve(aLineas.size());
  for (const THistLinea& l : aLineas) {
    THistFila f;
    f.cFecha = DTOC2(JDNTODATE(l.nFecha));
    // Stored times are shown by their first four characters.
    f.cHora = SHOWHORA(QString::fromStdString(l.cHora.substr(0, 4)));
    f.cUsuario = xb::qt::FromAnsi(l.cUsuario).trimmed();
    f.lConfirmada = l.lConfirmada;
    // A deletion shows its whole record under Antes; any other whole-entry line shows it under
    // Después.
    if (l.nClase == THistClase::kCambio) {
      // Codes are named as on the entry's day now, as the grid names them.
      f.cCampo = HISTCOLUMNA(l.cCampo);
      f.cAntes = HISTVALOR(l.cCampo, l.cAntes, nDia, oCat);
      f.cDespues = HISTVALOR(l.cCampo, l.cDespues, nDia, oCat);
    } else {
      f.lEntera = true;
      f.cCampo = HISTCLASETXT(l.nClase);
      const std::string& cRegistro = l.nClase == THistClase::kBaja ? l.cAntes : l.cDespues;
      (l.nClase == THistClase::kBaja ? f.cAntes : f.cDespues) = HISTENTRADATXT(cRegistro, oCat);
    }
    // The suffix is added after the field is named, so it follows both kinds of row.
    if (!f.lConfirmada) f.cCampo = SinConfirmar(f.cCampo);
    aFilas.push_back(std::move(f));
  }
  return aFilas;
}

TFrmHistorial::TFrmHistorial(TFrmJornel* oJornel, uint32_t nRecno, QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  xb::Dataset& oDbf = *oJornel->oDbfJornel;
  // The cursor is saved and restored, so looking up the entry does not move the day view.
  const xb::Dataset::State oCursor = oDbf.SaveState();
  oDbf.GoTo(nRecno);
  int32_t nDia = 0;
  // A record that cannot be reached leaves the heading empty and the day at 0.
  if (!oDbf.Eof() && oDbf.RecNo() == nRecno) {
    cEntrada = oJornel->NombreEntrada(oDbf);
    nDia = oDbf.FieldGet("FECHA").jdn;
  }
  oDbf.RestoreState(oCursor);
  std::string cFallo;
  // The history is read even when the record was not found.
  const std::vector<THistLinea> aLineas = HISTENTRADA(nRecno, oJornel->oCdxDataSource1.directory, &cFallo);
  cError = QString::fromStdString(cFallo);
  aFilas = HISTFILAS(aLineas, oJornel, nDia);
  Llena();
}

void TFrmHistorial::CreateForm() {
  QVBoxLayout* oLayout = nullptr;
  oMenu = VENTANAMENU(this, QStringLiteral("Historial de la entrada"), &oLayout);
  oMnuImprimir = oMenu->addAction(QStringLiteral("&Imprimir"));
  oMnuImprimir->setStatusTip(QStringLiteral("Imprime el historial de la entrada"));
  connect(oMnuImprimir, &QAction::triggered, this, &TFrmHistorial::MnuImprimir);
  oMnuSalir = oMenu->addAction(QStringLiteral("&Salir"));
  oMnuSalir->setStatusTip(QStringLiteral("Abandona este proceso"));
  connect(oMnuSalir, &QAction::triggered, this, &TFrmHistorial::MnuSalir);
  INSTALLMENUHINTS(oMenu);

  auto* oClient = new QWidget(this);
  oClient->setMinimumSize(kAncho, kAlto);
  oLayout->addWidget(oClient, 1);
  const TReBar oBar = NEWREBAR(oClient, kAncho, 24);
  oReBar1 = oBar.oReBar1;
  oToolBar = oBar.oToolBar;
  oToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Each tool button triggers its menu action and follows that action's enabled state, so
  // disabling Imprimir disables its button as well.
  const auto bBoton = [this](QAction* oMenuItem, const char* cImagen, const char* cTip) {
    QAction* oAction = oToolBar->addAction(JIMAGE(CNFIMG(QString::fromLatin1(cImagen))), QString::fromLatin1(cTip));
    connect(oAction, &QAction::triggered, oMenuItem, &QAction::trigger);
    connect(oMenuItem, &QAction::enabledChanged, oAction, &QAction::setEnabled);
  };
  bBoton(oMnuImprimir, "Print", "Imprimir");
  oToolBar->addSeparator();
  bBoton(oMnuSalir, "SALIR", "Salir");
  oToolBar->adjustSize();

  auto* oCuerpo = new QVBoxLayout(oClient);
  oCuerpo->setContentsMargins(15, 40, 15, 15);
  oEntrada = new QLabel(oClient);
  oEntrada->setObjectName(QStringLiteral("oEntrada"));
  oEntrada->setProperty("tag", QStringLiteral("C"));
  oCuerpo->addWidget(oEntrada);
  oLista = new QTreeWidget(oClient);
  oLista->setObjectName(QStringLiteral("oLista"));
  oLista->setRootIsDecorated(false);
  oLista->setAlternatingRowColors(true);
  oLista->setWordWrap(true);
  QStringList aTitulos;
  for (const char* c : kTitulos) aTitulos << QString::fromUtf8(c);
  oLista->setHeaderLabels(aTitulos);
  // Five widths are set; the last column stretches.
  const int aAnchos[] = {65, 45, 90, 150, 265};
  for (int i = 0; i < 5; ++i) oLista->setColumnWidth(i, aAnchos[i]);
  oLista->header()->setStretchLastSection(true);
  oCuerpo->addWidget(oLista, 1);
  ASPECTOFORM(this);
  ASPECTODATOS(oClient);
}

void TFrmHistorial::Llena() {
  oEntrada->setText(cEntrada);
  oLista->clear();
  for (const THistFila& f : aFilas) {
    auto* oItem = new QTreeWidgetItem(oLista, {f.cFecha, f.cHora, f.cUsuario, f.cCampo, f.cAntes, f.cDespues});
    // Whole entries are long: the tooltip shows what the column cuts.
    if (f.lEntera) {
      oItem->setToolTip(4, f.cAntes);
      oItem->setToolTip(5, f.cDespues);
    }
    if (!f.lConfirmada) {
      // Unconfirmed rows are drawn grey in every column.
      for (int i = 0; i < oLista->columnCount(); ++i) oItem->setForeground(i, QColor(128, 128, 128));
    }
  }
  if (!aFilas.empty()) oLista->setCurrentItem(oLista->topLevelItem(0));
  // An empty history leaves nothing to print.
  oMnuImprimir->setEnabled(!aFilas.empty());
}

int TFrmHistorial::exec() {
  TShowHook<TFrmHistorial>::Arm(this);
  return QDialog::exec();
}

void TFrmHistorial::SetShowHook(std::function<void(TFrmHistorial*)> bHook) {
  TShowHook<TFrmHistorial>::Set(std::move(bHook));
}

void TFrmHistorial::MnuImprimir() {
  // Keeps the orientation that PRNORIENTACION returns and passes it back after printing.
  const int nOrientacion = PRNORIENTACION(2);
  PRNBLOQUE([this] {
    TQkPrn oPrn;
    SETPRNDEF(oPrn);
    IMPRIMEHISTORIAL(oPrn, cEntrada, aFilas);
  });
  PRNORIENTACION(nOrientacion);
}

void TFrmHistorial::MnuSalir() { reject(); }

bool IMPRIMEHISTORIAL(TQkPrn& oPrn, const QString& cEntrada, const std::vector<THistFila>& aFilas) {
  oPrn.nMargen = 0;
  // The header callback and every row reset aCols to these columns, because whole-entry rows
  // replace them with SetCols.
  const auto aColumnas = oPrn.SetCols(kColumnasPrn);
  oPrn.AbrePrint(QStringLiteral("Historial de la entrada"), {cEntrada}, [&oPrn, aColumnas] {
    oPrn.aCols = aColumnas;
    oPrn.ColLinea();
    oPrn.Bold(true);
    QStringList aTitulos;
    for (const char* c : kTitulos) aTitulos << QString::fromUtf8(c);
    oPrn.ColPrint(aTitulos);
    oPrn.Bold(false);
    oPrn.ColRaya();
  });
  for (const THistFila& f : aFilas) {
    oPrn.aCols = aColumnas;
    oPrn.ColLinea();
    oPrn.Cursiva(!f.lConfirmada);
    if (!f.lEntera) {
      oPrn.ColPrint({f.cFecha, f.cHora, f.cUsuario, f.cCampo, f.cAntes, f.cDespues});
    } else {
      oPrn.ColPrint({f.cFecha, f.cHora, f.cUsuario, f.cCampo});
      // The whole entry wrapped across the room of both values.
      const double nIzquierda = oPrn.nMargen + oPrn.nMargenIzq;
      // Spans from the start of the Antes column to the end of the Después column; with the two 61
      // mm columns adjoining, that is 122 mm.
      const double nDesde = aColumnas[4].first / 10;
      const double nAncho = (aColumnas[5].first + aColumnas[5].second) / 10 - nDesde;
      oPrn.SetCols({nDesde - nIzquierda, nAncho}, 0);
      // Prints whichever of the two values holds the entry, wrapped over that span.
      oPrn.PrintNota(f.cAntes.isEmpty() ? f.cDespues : f.cAntes, 2, nAncho);
    }
    oPrn.Cursiva(false);
  }
  // The closing rule uses the full set of columns again.
  oPrn.aCols = aColumnas;
  oPrn.ColRaya();
  return oPrn.ClosePrint();
}

void MNUHISTORIAL(TFrmJornel* oJornel) {
  // Nothing opens for a closed dataset or one past its last record.
  if (oJornel == nullptr || !oJornel->oDbfJornel->active() || oJornel->oDbfJornel->Eof()) return;
  TFrmHistorial oForm(oJornel, oJornel->oDbfJornel->RecNo(), oJornel->window());
  // A history that cannot be read is reported, and the dialog is never shown.
  if (!oForm.cError.isEmpty()) {
    ERROR(oForm.cError);
    return;
  }
  oForm.exec();
}
