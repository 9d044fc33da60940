/*
 * A dialog that shows the state of every open table across the work areas. On construction
 * GetAllData lists the active areas, keeping each area number and alias in aDatAreas and the alias
 * in the left list, and selects a row. Each change of the current row runs GetDataArea, which
 * clears every label and list and refills them with the position flags, record counters, active
 * order, structure, index tags and the current record's fields. The free functions PS_GETINDICES,
 * PS_VALORCAMPO and PS_GETREGISTRO fill tables from a dataset. DBGDBF is the entry point: it
 * refuses to open the dialog when no table is open.
 */
#include "tools/dbg_dbf.h"

#include <QAction>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "dataset/dataset.h"
#include "data/form_look.h"
#include "dataset/work_area.h"
#include "lib/date_input.h"
#include "lib/form_aspect.h"
#include "lib/images.h"
#include "lib/menu_hints.h"
#include "lib/qk_messages.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "port/path.h"
#include "qt/text_codec.h"
#include "tools/num_format.h"

namespace {

constexpr int kClientWidth = 680;
constexpr int kClientHeight = 396;
// Caps the rows of the index list at 15 in total, counted across all index files.
constexpr int kMaxTags = 15;
// The table driver of every dataset: DBF tables with CDX compound indexes.
const char kDriver[] = "DBFCDX";

// Logical values are shown in xBase form, ".T." or ".F.".
QString Logico(bool l) { return l ? QStringLiteral(".T.") : QStringLiteral(".F."); }

// Creates a read-only list with single-row selection. The number of columns comes from aAnchos;
// the header is hidden when no titles are given, and the last column stretches.
QTableWidget* NewLista(QWidget* oParent, const QRect& r, const QList<int>& aAnchos,
                       const QStringList& aTitulos = {}) {
  auto* o = new QTableWidget(0, static_cast<int>(aAnchos.size()), oParent);
  o->setGeometry(r);
  o->setEditTriggers(QAbstractItemView::NoEditTriggers);
  o->setSelectionBehavior(QAbstractItemView::SelectRows);
  o->setSelectionMode(QAbstractItemView::SingleSelection);
  o->verticalHeader()->hide();
  o->verticalHeader()->setDefaultSectionSize(18);
  o->setWordWrap(false);
  if (aTitulos.isEmpty()) {
    o->horizontalHeader()->hide();
  } else {
    o->setHorizontalHeaderLabels(aTitulos);
  }
  o->horizontalHeader()->setStretchLastSection(true);
  for (int i = 0; i < aAnchos.size(); ++i) o->setColumnWidth(i, aAnchos[i]);
  return o;
}

void AddFila(QTableWidget* o, const QStringList& aCeldas) {
  const int nFila = o->rowCount();
  o->insertRow(nFila);
  // Cells beyond the column count are dropped, and missing cells are left empty.
  for (int i = 0; i < aCeldas.size() && i < o->columnCount(); ++i) {
    o->setItem(nFila, i, new QTableWidgetItem(aCeldas[i]));
  }
}

// The index file that holds the active tag; the first one when no tag is active.
QString FicheroIndice(xb::Dataset* oDbf) {
  // Each tag pointer is compared with order(). When none matches, the first file is kept. With no
  // index files the result is empty; otherwise it is the base name only.
  const auto& aIndices = oDbf->indexes();
  if (aIndices.empty()) return {};
  const xb::CdxFile* oFichero = aIndices.front().get();
  for (const auto& o : aIndices) {
    for (int i = 0; i < o->tag_count(); ++i) {
      if (o->tag(i) == oDbf->order()) oFichero = o.get();
    }
  }
  return QString::fromStdString(xb::port::BaseName(oFichero->path()));
}

}  // namespace

// FormInitialize uses the menu and toolbar that CreateForm builds, and it ends by loading the
// data, so this order is required.
TDbgDbf::TDbgDbf(QWidget* oParent) : QDialog(oParent) {
  CreateForm();
  FormInitialize();
}

void TDbgDbf::CreateForm() {
  setObjectName(QStringLiteral("DbgDbf"));
  // A caption, but no system menu and so no close box: the menu, the tool button and
  // Escape close it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QVBoxLayout* oLayout = nullptr;
  oMenu = VENTANAMENU(this, QStringLiteral("Estado de las bases de datos"), &oLayout);
  auto* oClient = new QWidget(this);
  oClient->setMinimumSize(kClientWidth, kClientHeight);
  oLayout->addWidget(oClient);

  const TReBar oBar = NEWREBAR(oClient, kClientWidth, 22);
  oReBar1 = oBar.oReBar1;
  oRebarBand = oBar.oRebarBand;
  oToolBar = oBar.oToolBar;

  oGrpAreas = new QGroupBox(QStringLiteral("Areas"), oClient);
  oGrpAreas->setGeometry(15, 35, 130, 346);
  oArrayAreas = NewLista(oGrpAreas, QRect(8, 20, 114, 318), {110});

  oGrpEstado = new QGroupBox(QStringLiteral("Estado"), oClient);
  oGrpEstado->setGeometry(150, 35, 309, 136);
  oFolder1 = new QTabWidget(oClient);
  oFolder1->setGeometry(150, 180, 309, 201);
  auto* oPagIndices = new QWidget;
  // Each row places a caption and a data label. oDato points at the member that receives the
  // label.
  struct Valor {
    QWidget* oDonde;
    const char* cCaption;
    QRect oCaption;
    QLabel** oDato;
    QRect oRect;
  };
  const Valor aValores[] = {
      {oGrpEstado, "Alias:", {10, 20, 85, 18}, &oAlias, {100, 20, 200, 18}},
      {oGrpEstado, "Registro:", {10, 42, 85, 18}, &oRecno, {100, 42, 200, 18}},
      {oGrpEstado, "Indice activo:", {10, 64, 85, 18}, &oIndice, {100, 64, 200, 18}},
      {oGrpEstado, "Bof():", {10, 86, 70, 18}, &oBof, {100, 86, 40, 18}},
      {oGrpEstado, "Eof()", {160, 86, 70, 18}, &oEof, {240, 86, 40, 18}},
      {oGrpEstado, "Deleted():", {10, 108, 85, 18}, &oDeleted, {100, 108, 40, 18}},
      {oGrpEstado, "Found():", {160, 108, 70, 18}, &oFound, {240, 108, 40, 18}},
      {oPagIndices, "Drive:", {6, 6, 45, 18}, &oDrive, {50, 6, 80, 18}},
      {oPagIndices, "Area:", {160, 6, 40, 18}, &oNumArea, {200, 6, 90, 18}},
      {oPagIndices, "Fichero índice:", {6, 26, 95, 18}, &oFileInd, {105, 26, 190, 18}},
  };
  for (const Valor& o : aValores) {
    NewCaption(o.oDonde, QString::fromUtf8(o.cCaption), o.oCaption);
    *o.oDato = NewDataLabel(o.oDonde, o.oRect);
  }
  oIndices = NewLista(oPagIndices, QRect(4, 48, 295, 120), {85, 187},
                      {QStringLiteral("Indice"), QStringLiteral("Clave")});
  oFolder1->addTab(oPagIndices, QStringLiteral("Indices"));
  auto* oPagDatos = new QWidget;
  oRegistro = NewLista(oPagDatos, QRect(4, 4, 295, 164), {80, 155},
                       {QStringLiteral("Campo"), QStringLiteral("Valor")});
  oFolder1->addTab(oPagDatos, QStringLiteral("Datos"));

  oGrpEstructura = new QGroupBox(QStringLiteral("Estructura"), oClient);
  oGrpEstructura->setGeometry(468, 35, 206, 346);
  oEstructura = NewLista(oGrpEstructura, QRect(8, 20, 190, 318), {80, 30, 30, 25});

  // Connected after all widgets exist, because GetAllData's setCurrentCell fires this signal and
  // GetDataArea fills every label.
  connect(oArrayAreas, &QTableWidget::currentCellChanged, this, &TDbgDbf::ArrayAreasChange);
}

void TDbgDbf::FormInitialize() {
  QAction* oSalir = oMenu->addAction(QStringLiteral("&Salir"));
  oSalir->setStatusTip(QString::fromUtf8("Abandona esta opción"));
  // The menu item, the toolbar button and Escape all reject, so exec returns Rejected.
  connect(oSalir, &QAction::triggered, this, &QDialog::reject);
  INSTALLMENUHINTS(oMenu);
  QAction* oBoton = oToolBar->addAction(JIMAGE(CNFIMG(QStringLiteral("Salir"))), QStringLiteral("Salir"));
  oBoton->setToolTip(QStringLiteral("Salir"));
  connect(oBoton, &QAction::triggered, this, &QDialog::reject);

  ASPECTOFORM(this);
  for (QWidget* o : {static_cast<QWidget*>(oGrpEstado), oFolder1->widget(0), oFolder1->widget(1)}) {
    ASPECTODATOS(o);
  }
  // The dialog is never smaller than the client size, even if the layout's hint is smaller.
  const QSize oTamano = sizeHint().expandedTo(QSize(kClientWidth, kClientHeight));
  setMinimumSize(oTamano);
  resize(oTamano);
  CENTRAFORM(this);
  // Runs last, since selecting a row already fills the detail widgets.
  GetAllData();
}

void TDbgDbf::GetAllData() {
  // Both are cleared together so that list row i and aDatAreas[i] stay aligned; GetDataArea relies
  // on this.
  aDatAreas.clear();
  oArrayAreas->setRowCount(0);
  const xb::WorkAreas& oAreas = xb::WorkAreas::Instance();
  for (int n = 1; n <= xb::WorkAreas::kMaxAreas; ++n) {
    const xb::Dataset* oDbf = oAreas.At(n);
    if (oDbf == nullptr || !oDbf->active()) continue;
    const QString cAlias = QString::fromStdString(oAreas.AliasOf(n));
    aDatAreas.append({n, cAlias});
    AddFila(oArrayAreas, {cAlias});
  }
  // The list starts on the selected work area when it holds a table, otherwise on
  // the first row.
  int nFila = 0;
  for (int i = 0; i < aDatAreas.size(); ++i) {
    // For example, if areas 2 and 5 are open and 5 is selected, row 1 is chosen. If no entry
    // matches, row 0 stays.
    if (aDatAreas[i].first == oAreas.selected()) nFila = i;
  }
  // With no open tables no row is selected; DBGDBF then refuses to show the dialog.
  if (!aDatAreas.isEmpty()) oArrayAreas->setCurrentCell(nFila, 0);
}

void TDbgDbf::Limpia() {
  for (QLabel* o : {oAlias, oBof, oEof, oIndice, oRecno, oDeleted, oFound, oDrive, oNumArea, oFileInd}) {
    o->clear();
  }
  for (QTableWidget* o : {oIndices, oRegistro, oEstructura}) o->setRowCount(0);
}

void TDbgDbf::GetDataArea() {
  Limpia();
  // currentRow is -1 when no row is selected, which leaves everything cleared.
  const int nFila = oArrayAreas->currentRow();
  if (nFila < 0 || nFila >= aDatAreas.size()) return;
  const int nArea = aDatAreas[nFila].first;
  xb::Dataset* oDbf = xb::WorkAreas::Instance().At(nArea);
  // A table closed since the list was made shows nothing.
  if (oDbf == nullptr || !oDbf->active()) return;

  oAlias->setText(aDatAreas[nFila].second);
  oBof->setText(Logico(oDbf->Bof()));
  oEof->setText(Logico(oDbf->Eof()));
  oDeleted->setText(Logico(oDbf->Deleted()));
  oFound->setText(Logico(oDbf->Found()));
  // Shown as "record / count", for example "3 / 120".
  oRecno->setText(NTRIM(oDbf->RecNo()) + QStringLiteral(" / ") + NTRIM(oDbf->RecCount()));
  oIndice->setText(QString::fromStdString(oDbf->OrderName()));
  for (const xb::FieldDef& f : oDbf->dbf()->fields()) {
    AddFila(oEstructura, {QString::fromStdString(f.name), QString(QLatin1Char(f.type)),
                          QString::number(f.width), QString::number(f.decimals)});
    // The width and decimals columns are right-aligned.
    for (int nCol : {2, 3}) {
      oEstructura->item(oEstructura->rowCount() - 1, nCol)
          ->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  oDrive->setText(QLatin1String(kDriver));
  oNumArea->setText(NTRIM(nArea));
  oFileInd->setText(FicheroIndice(oDbf));
  // Each filler clears its own table before adding rows.
  PS_GETINDICES(oDbf, oIndices);
  PS_GETREGISTRO(oDbf, oRegistro);
}

void TDbgDbf::ArrayAreasChange() { GetDataArea(); }

void TDbgDbf::FormKeyDown(QKeyEvent* oEvent) {
  if (oEvent->key() == Qt::Key_Escape) {
    oEvent->accept();
    reject();
    return;
  }
  // Escape has already been handled above; every other key goes to QDialog as usual.
  QDialog::keyPressEvent(oEvent);
}

void TDbgDbf::keyPressEvent(QKeyEvent* oEvent) { FormKeyDown(oEvent); }

int TDbgDbf::exec() {
  // TShowHook is armed for this dialog before the modal loop starts.
  TShowHook<TDbgDbf>::Arm(this);
  return QDialog::exec();
}

void PS_GETINDICES(xb::Dataset* oDbf, QTableWidget* oIndices) {
  oIndices->setRowCount(0);
  // The tags are read where they are, without changing the active one.
  int nTag = 0;
  for (const auto& oFichero : oDbf->indexes()) {
    // nTag counts across files: with two files of 10 tags each, 15 rows are shown, and once the
    // limit is reached the inner loop stops at once for every later file.
    for (int i = 0; i < oFichero->tag_count() && nTag < kMaxTags; ++i, ++nTag) {
      const xb::CdxTag* oTag = oFichero->tag(i);
      AddFila(oIndices, {QString::fromStdString(oTag->name()), xb::qt::FromAnsi(oTag->expression())});
    }
  }
}

QString PS_VALORCAMPO(xb::Dataset* oDbf, int nPos) {
  // nPos is a zero-based field index, the same one FieldGet takes.
  const xb::FieldDef& f = oDbf->dbf()->fields()[static_cast<size_t>(nPos)];
  const xb::Value v = oDbf->FieldGet(nPos);
  switch (f.type) {
    case 'C':
      return xb::qt::FromAnsi(v.str);
    case 'D':
      // A jdn of 0 is shown as a null QDate formatted by DTOC2.
      return DTOC2(v.jdn == 0 ? QDate() : QDate::fromJulianDay(v.jdn));
    case 'N':
    case 'F':
      // Numbers are formatted with the field's own width and decimals.
      return DEC0(v.num, f.width, f.decimals);
    case 'M':
      // Memo contents are not read; only the word is shown.
      return QStringLiteral("Memo");
    case 'L':
      return Logico(v.log);
    default:
      return QStringLiteral("?????");
  }
}

void PS_GETREGISTRO(xb::Dataset* oDbf, QTableWidget* oRegistro) {
  oRegistro->setRowCount(0);
  const auto& aCampos = oDbf->dbf()->fields();
  // One row per field, in structure order, for the current record.
  for (int i = 0; i < static_cast<int>(aCampos.size()); ++i) {
    AddFila(oRegistro, {QString::fromStdString(aCampos[static_cast<size_t>(i)].name),
                        PS_VALORCAMPO(oDbf, i)});
  }
}

void DBGDBF(QWidget* oParent) {
  // The constructor has already filled aDatAreas, so the check below needs no further loading.
  TDbgDbf oForm(oParent);
  if (oForm.aDatAreas.isEmpty()) {
    ERROR(QStringLiteral("No se hay ficheros de datos abiertos"));
    return;
  }
  // Refreshes the detail widgets for the selected row once more before the modal loop starts.
  oForm.GetDataArea();
  oForm.exec();
}
