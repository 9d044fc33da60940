// The viewer of the open tables: what it lists, what it shows of the chosen table,
// and how it opens and closes.
#include "tools/dbg_dbf.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include "../shell/shell_test_util.h"
#include "dataset/work_area.h"
#include "gestures.h"
#include "lib/show_hook.h"
#include "tools_fixture.h"

namespace {

using stest::Answer;

// Builds the table's texts row by row, each row a list of cell texts in column order. A cell with
// no item reads as an empty string, so a gap shows up in the comparison instead of dereferencing a
// null item.
QList<QStringList> Rows(const QTableWidget* t) {
  QList<QStringList> rows;
  for (int r = 0; r < t->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < t->columnCount(); ++c) row << (t->item(r, c) ? t->item(r, c)->text() : QString());
    rows << row;
  }
  return rows;
}

// Collects the horizontal header texts in column order. Each column's header item is dereferenced,
// so every column of the table passed in must have one.
QStringList Headers(const QTableWidget* t) {
  QStringList h;
  for (int c = 0; c < t->columnCount(); ++c) h << t->horizontalHeaderItem(c)->text();
  return h;
}

// The viewer's fixed layout: the areas list at the left, the state box and the Indices/Datos tabs
// in the middle, and the structure box at the right. Both the menu and the tool bar hold a single
// Salir action.
TEST(DbgDbf, Layout) {
  TDbgDbf v;
  EXPECT_EQ(v.windowTitle(), QStringLiteral("Estado de las bases de datos"));
  EXPECT_FALSE(v.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_GE(v.minimumWidth(), 680);
  EXPECT_EQ(v.oReBar1->geometry(), QRect(0, 0, 680, 30));
  EXPECT_EQ(v.oGrpAreas->geometry(), QRect(15, 35, 130, 346));
  EXPECT_EQ(v.oGrpEstado->geometry(), QRect(150, 35, 309, 136));
  EXPECT_EQ(v.oFolder1->geometry(), QRect(150, 180, 309, 201));
  EXPECT_EQ(v.oGrpEstructura->geometry(), QRect(468, 35, 206, 346));
  EXPECT_EQ(v.oFolder1->tabText(0), QStringLiteral("Indices"));
  EXPECT_EQ(v.oFolder1->tabText(1), QStringLiteral("Datos"));
  EXPECT_EQ(Headers(v.oIndices), (QStringList{"Indice", "Clave"}));
  EXPECT_EQ(v.oIndices->columnWidth(0), 85);
  EXPECT_EQ(Headers(v.oRegistro), (QStringList{"Campo", "Valor"}));
  EXPECT_EQ(v.oRegistro->columnWidth(0), 80);
  EXPECT_TRUE(v.oArrayAreas->horizontalHeader()->isHidden());
  EXPECT_TRUE(v.oEstructura->horizontalHeader()->isHidden());
  EXPECT_EQ(v.oEstructura->columnCount(), 4);
  EXPECT_EQ(v.oArrayAreas->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(v.oArrayAreas->selectionBehavior(), QAbstractItemView::SelectRows);
  ASSERT_EQ(v.oMenu->actions().size(), 1);
  EXPECT_EQ(v.oMenu->actions()[0]->text(), QStringLiteral("&Salir"));
  EXPECT_EQ(v.oMenu->actions()[0]->statusTip(), QString::fromUtf8("Abandona esta opción"));
  ASSERT_EQ(v.oToolBar->actions().size(), 1);
  EXPECT_EQ(v.oToolBar->actions()[0]->toolTip(), QStringLiteral("Salir"));
  EXPECT_FALSE(v.oToolBar->actions()[0]->icon().isNull());
}

// TwoTables opens both tables before the viewer is built, so the viewer's list of areas already
// holds them. Each entry pairs an area number with its alias in upper case, in the order the test
// expects.
TEST(DbgDbf, TwoTablesOpenTheChosenOneIsShown) {
  ttest::TwoTables t;
  TDbgDbf v;
  v.show();
  const int a1 = t.ganaderia->area();
  const int a2 = t.medidas->area();
  ASSERT_EQ(v.aDatAreas.size(), 2);
  EXPECT_EQ(v.aDatAreas[0], (QPair<int, QString>(a1, "GANADERIA")));
  EXPECT_EQ(v.aDatAreas[1], (QPair<int, QString>(a2, "MEDIDAS")));
  EXPECT_EQ(Rows(v.oArrayAreas), (QList<QStringList>{{"GANADERIA"}, {"MEDIDAS"}}));

  // Choosing a row fills the state labels and the record grid for that table. The record label is
  // the current record over the record count. The 30-character field keeps its trailing blanks,
  // hence leftJustified(30).
  v.oArrayAreas->setCurrentCell(0, 0);
  EXPECT_EQ(v.oAlias->text(), QStringLiteral("GANADERIA"));
  EXPECT_EQ(v.oNumArea->text(), QString::number(a1));
  EXPECT_EQ(v.oRecno->text(), QStringLiteral("1 / 2"));
  EXPECT_EQ(Rows(v.oRegistro),
            (QList<QStringList>{{"SIGLA", "AB"}, {"GANADERO", QString::fromUtf8("Peña Grande").leftJustified(30)}}));

  // The second row, chosen from the keyboard.
  v.oArrayAreas->setFocus();
  // The second row is chosen with a real Down key on the focused list, so the viewer is expected
  // to follow keyboard navigation as well as setCurrentCell.
  QTest::keyClick(v.oArrayAreas, Qt::Key_Down);
  EXPECT_EQ(v.oArrayAreas->currentRow(), 1);
  EXPECT_EQ(v.oAlias->text(), QStringLiteral("MEDIDAS"));
  EXPECT_EQ(v.oNumArea->text(), QString::number(a2));
  EXPECT_EQ(v.oDrive->text(), QStringLiteral("DBFCDX"));
  EXPECT_EQ(v.oFileInd->text(), QStringLiteral("MEDIDAS.IND"));
  EXPECT_EQ(v.oIndice->text(), QStringLiteral("NOMBRE"));
  EXPECT_EQ(v.oRecno->text(), QStringLiteral("2 / 3"));
  // Logical flags are written as .T. and .F.
  EXPECT_EQ(v.oBof->text(), QStringLiteral(".F."));
  EXPECT_EQ(v.oEof->text(), QStringLiteral(".F."));
  EXPECT_EQ(v.oDeleted->text(), QStringLiteral(".F."));
  EXPECT_EQ(v.oFound->text(), QStringLiteral(".T."));
  // Each structure row holds the field name, type letter, width and decimals.
  EXPECT_EQ(Rows(v.oEstructura), (QList<QStringList>{{"NOMBRE", "C", "10", "0"},
                                                     {"PESO", "N", "8", "2"},
                                                     {"FECHA", "D", "8", "0"},
                                                     {"ACTIVO", "L", "1", "0"}}));
  EXPECT_EQ(Rows(v.oIndices),
            (QList<QStringList>{{"NOMBRE", "NOMBRE"}, {"FECHA", "DTOS(FECHA)"}}));
  // Values are formatted by type. PESO 1234.5 becomes "1.234,50", with a thousands point and a
  // decimal comma. The date becomes dd/mm/yy, and the logical field becomes .T.
  EXPECT_EQ(Rows(v.oRegistro), (QList<QStringList>{{"NOMBRE", "BETA      "},
                                                   {"PESO", "1.234,50"},
                                                   {"FECHA", "05/03/26"},
                                                   {"ACTIVO", ".T."}}));
  // Listing the tags leaves the table in its order.
  EXPECT_EQ(t.medidas->OrderName(), "NOMBRE");
}

// Record values as the viewer writes them, field by field.
TEST(DbgDbf, RecordValues) {
  ttest::TwoTables t;
  struct Case {
    uint32_t recno;
    const char* peso;
    const char* fecha;
    const char* activo;
  };
  // PS_VALORCAMPO takes a zero-based field position. Given the structure order NOMBRE, PESO,
  // FECHA, ACTIVO, positions 1 to 3 are PESO, FECHA and ACTIVO.
  const Case kCases[] = {
      {1, "    0,00", "        ", ".F."},  // zero shows as a figure; the blank date as blanks
      {2, "1.234,50", "05/03/26", ".T."},
      {3, "   -7,25", "31/12/99", ".F."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.recno);
    t.medidas->GoTo(c.recno);
    EXPECT_EQ(PS_VALORCAMPO(t.medidas.get(), 1), QString::fromUtf8(c.peso));
    EXPECT_EQ(PS_VALORCAMPO(t.medidas.get(), 2), QString::fromUtf8(c.fecha));
    EXPECT_EQ(PS_VALORCAMPO(t.medidas.get(), 3), QString::fromUtf8(c.activo));
  }
  // Past the end every flag says so.
  t.medidas->GoBottom();
  // Skipping one past the last of three records leaves the table at end of file with record number
  // 4. That is why the label reads "4 / 3" and Found is false.
  t.medidas->Skip(1);
  // This viewer is built after the move and only reads the table's current state. Choosing row 1
  // (MEDIDAS) must not reposition the table.
  TDbgDbf v;
  v.oArrayAreas->setCurrentCell(1, 0);
  EXPECT_EQ(v.oEof->text(), QStringLiteral(".T."));
  EXPECT_EQ(v.oFound->text(), QStringLiteral(".F."));
  EXPECT_EQ(v.oRecno->text(), QStringLiteral("4 / 3"));
}

// This test needs no table open in the work areas. The hook counts any viewer shown and rejects
// it, so a viewer opened by mistake cannot block the test. The message is answered with Enter by
// Answer.
TEST(DbgDbf, WithNoTableOpenTheUserIsToldAndNoViewerOpens) {
  ASSERT_EQ(xb::WorkAreas::Instance().open_count(), 0);
  int shown = 0;
  TShowHook<TDbgDbf>::Set([&](TDbgDbf* v) {
    ++shown;
    v->reject();
  });
  Answer answer(Qt::Key_Return);
  DBGDBF(nullptr);
  // The hook is cleared so that later tests show their dialogs normally.
  TShowHook<TDbgDbf>::Set({});
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(answer.count(), 1);
  EXPECT_EQ(answer.text(), QStringLiteral("No se hay ficheros de datos abiertos"));
}

// For each way of closing, the hook records three things while the modal loop runs: that the
// viewer is visible, that it is modal and that it has an alias filled in, meaning a table was
// chosen on showing. It then closes the viewer and records whether it closed. If the close failed,
// done(0) ends the loop so the test cannot hang.
TEST(DbgDbf, OpensModallyAndClosesByEscapeMenuOrToolButton) {
  ttest::TwoTables t;
  const std::pair<const char*, std::function<void(TDbgDbf*)>> kWays[] = {
      {"Escape", [](TDbgDbf* v) { QTest::keyClick(v, Qt::Key_Escape); }},
      {"menu", [](TDbgDbf* v) { v->oMenu->actions()[0]->trigger(); }},
      {"tool button", [](TDbgDbf* v) { v->oToolBar->actions()[0]->trigger(); }},
  };
  for (const auto& [how, close] : kWays) {
    SCOPED_TRACE(how);
    bool shown = false;
    bool closed = false;
    // The init-capture copies the std::function, because a structured binding cannot be captured
    // by a lambda before C++20.
    TShowHook<TDbgDbf>::Set([&, close = close](TDbgDbf* v) {
      shown = v->isVisible() && v->isModal() && !v->oAlias->text().isEmpty();
      close(v);
      closed = !v->isVisible();
      if (!closed) v->done(0);
    });
    DBGDBF(nullptr);
    TShowHook<TDbgDbf>::Set({});
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closed);
  }
}

// The viewer has no status bar: the hint of its menu item shows in the main window's,
// also when the developer tools window stands between them.
TEST(DbgDbf, TheMenuHintShowsInTheMainWindowsStatusBar) {
  ttest::TwoTables t;
  QMainWindow main;
  // The status bar starts blank, so the check below cannot pass on an earlier message.
  main.statusBar()->showMessage(QString());
  QDialog tools(&main);
  // The viewer is opened once with the main window as owner and once with a dialog owned by the
  // main window. Either way, the Salir item's status tip is expected to reach the main window's
  // status bar.
  for (QWidget* owner : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&tools)}) {
    SCOPED_TRACE(owner == &main ? "main window" : "tools window");
    QString hint;
    TShowHook<TDbgDbf>::Set([&](TDbgDbf* v) {
      jtest::Sobre(v->oMenu, v->oMenu->actionGeometry(v->oMenu->actions()[0]).center());
      hint = main.statusBar()->currentMessage();
      v->done(0);
    });
    DBGDBF(owner);
    TShowHook<TDbgDbf>::Set({});
    EXPECT_EQ(hint, QString::fromUtf8("Abandona esta opción"));
    // The message is cleared between passes, so the second owner's check cannot pass on the hint
    // left by the first.
    main.statusBar()->clearMessage();
  }
}

}  // namespace
