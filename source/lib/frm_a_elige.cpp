/*
 * Builds the chooser by hand with fixed pixel geometry: a read-only two-column QTableWidget and
 * two buttons, laid out again each time SetFilas loads rows. PS_AELIGE creates the dialog on the
 * stack, fills it, places it at the parent's position and runs exec, which arms the test show
 * hook. The answer is the 1-based row in nResultado. While the chooser is shown its parent is
 * hidden, and only the cancel path shows the parent again.
 */
#include "lib/frm_a_elige.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <algorithm>

#include "lib/form_aspect.h"
#include "lib/show_hook.h"
#include "qt/layout_font.h"

namespace {

constexpr int kAnchoDefecto = 304;  // the search dialog's width, when there is no parent
// The height of everything except the rows: together with kAltoFila and kFilasVisibles, the dialog
// is 94 plus 20 per row, up to 294.
constexpr int kAltoBase = 94;
constexpr int kAltoFila = 20;
constexpr int kFilasVisibles = 10;
constexpr int kAltoCabecera = 18;
constexpr int kMargen = 8;
constexpr int kBtnAncho = 80;
constexpr int kBtnAlto = 25;
constexpr int kBtnHueco = 20;

}  // namespace

TFrmAElige::TFrmAElige(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

void TFrmAElige::CreateForm() {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QStringLiteral("Seleccionar"));
  setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));

  oBrowse = new QTableWidget(0, 2, this);
  oBrowse->setHorizontalHeaderLabels({QString::fromUtf8("Código"), QStringLiteral("Nombre")});
  oBrowse->setColumnWidth(0, 70);
  oBrowse->setColumnWidth(1, 172);
  oBrowse->verticalHeader()->hide();  // no record selector
  oBrowse->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  oBrowse->verticalHeader()->setDefaultSectionSize(kAltoFila);
  oBrowse->horizontalHeader()->setFixedHeight(kAltoCabecera);
  oBrowse->horizontalHeader()->setHighlightSections(false);
  oBrowse->horizontalHeader()->setSectionsClickable(false);
  oBrowse->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  oBrowse->setSelectionBehavior(QAbstractItemView::SelectRows);
  oBrowse->setSelectionMode(QAbstractItemView::SingleSelection);
  oBrowse->setEditTriggers(QAbstractItemView::NoEditTriggers);
  oBrowse->setShowGrid(false);
  oBrowse->setWordWrap(false);
  oBrowse->setTabKeyNavigation(false);
  oBrowse->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(oBrowse, &QTableWidget::cellDoubleClicked, this, [this] { BtnAceptarClick(); });

  oBtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  oBtnAceptar->setDefault(true);
  connect(oBtnAceptar, &QPushButton::clicked, this, &TFrmAElige::BtnAceptarClick);

  oBtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  connect(oBtnCancelar, &QPushButton::clicked, this, &TFrmAElige::BtnCancelarClick);

  setTabOrder(oBrowse, oBtnAceptar);
  setTabOrder(oBtnAceptar, oBtnCancelar);
  // Starting empty gives the dialog the size and layout of zero rows (94 high) before any rows
  // arrive.
  SetFilas({});
}

void TFrmAElige::FormInitialize() {
  ASPECTOFORM(this);
  oBrowse->setFocus();
}

void TFrmAElige::SetFilas(const QList<QStringList>& aFilas, const QStringList& aCab,
                          const QList<int>& aAnchos) {
  oBrowse->setRowCount(static_cast<int>(aFilas.size()));
  for (int i = 0; i < aFilas.size(); ++i) {
    // Only two columns are filled: missing cells become empty items, and extra strings in a row
    // are ignored.
    for (int j = 0; j < 2; ++j) {
      const QString c = j < aFilas[i].size() ? aFilas[i][j] : QString();
      oBrowse->setItem(i, j, new QTableWidgetItem(c));
    }
  }
  if (!aCab.isEmpty()) {
    for (int j = 0; j < std::min<int>(2, static_cast<int>(aCab.size())); ++j) {
      oBrowse->setHorizontalHeaderItem(j, new QTableWidgetItem(aCab[j]));
    }
  }
  for (int j = 0; j < std::min<int>(2, static_cast<int>(aAnchos.size())); ++j) {
    oBrowse->setColumnWidth(j, aAnchos[j]);
  }
  if (!aFilas.isEmpty()) oBrowse->selectRow(0);

  const int nFilas = std::min(static_cast<int>(aFilas.size()), kFilasVisibles);
  const int nAncho = parentWidget() != nullptr ? parentWidget()->width() : kAnchoDefecto;
  // For example, 3 rows under a 400-wide parent give a 400x154 dialog; 25 rows are capped at 10
  // (400x294), and the grid scrolls.
  setFixedSize(nAncho, kAltoBase + kAltoFila * nFilas);
  Recoloca();
}

void TFrmAElige::Recoloca() {
  const int w = width();
  const int h = height();
  // The grid leaves 72 pixels below it. With H = 154 it is 82 high from y 8, and the buttons sit
  // at y 109. x centres the 180-pixel button pair, so a width of 400 puts the buttons at 110 and
  // 210.
  oBrowse->setGeometry(kMargen, kMargen, w - 2 * kMargen, h - 72);
  const int x = (w - 2 * kBtnAncho - kBtnHueco) / 2;
  oBtnAceptar->setGeometry(x, h - 45, kBtnAncho, kBtnAlto);
  oBtnCancelar->setGeometry(x + kBtnAncho + kBtnHueco, h - 45, kBtnAncho, kBtnAlto);
}

void TFrmAElige::BtnAceptarClick() {
  const int nFila = oBrowse->currentRow();
  if (nFila < 0) return;  // an empty list has nothing to take
  // The top row is reported as 1, leaving 0 to mean that no row was taken.
  nResultado = nFila + 1;
  done(kAceptar);
}

void TFrmAElige::BtnCancelarClick() {
  nResultado = 0;
  // The search dialog beneath hid itself for the chooser; it comes back for another try.
  if (parentWidget() != nullptr) parentWidget()->show();
  done(kCancelar);
}

void TFrmAElige::reject() {
  // Escape and closing the window are Cancelar.
  BtnCancelarClick();
}

void TFrmAElige::showEvent(QShowEvent* oEvent) {
  QDialog::showEvent(oEvent);
  // Once on screen, so that the search dialog is never gone with nothing in its place.
  if (!oEvent->spontaneous() && parentWidget() != nullptr) parentWidget()->hide();
}

int TFrmAElige::exec() {
  oBrowse->setFocus();
  TShowHook<TFrmAElige>::Arm(this);
  return QDialog::exec();
}

void TFrmAElige::SetShowHook(std::function<void(TFrmAElige*)> bHook) {
  TShowHook<TFrmAElige>::Set(std::move(bHook));
}

int PS_AELIGE(QWidget* oParent, const QString& cTitulo, const QList<QStringList>& aFilas,
              const QStringList& aCab, const QList<int>& aAnchos) {
  TFrmAElige oForm(oParent);
  oForm.setWindowTitle(cTitulo);
  oForm.SetFilas(aFilas, aCab, aAnchos);
  // Only the position is copied; since SetFilas already takes the parent's width, the chooser lies
  // over the parent's top-left corner.
  if (oParent != nullptr) oForm.move(oParent->pos());
  oForm.exec();
  return oForm.nResultado;
}
