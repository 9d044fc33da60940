// Pictures of the entry editor (adding, editing, copying) and of the blank-entry
// dialog over the main window on a demo data directory, when JORNEL_SCREENS names a
// folder for them. Run under a real display (QT_QPA_PLATFORM=xcb with Xvfb).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <functional>

#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/her_entradas_blanco.h"
#include "lib/date_input.h"
#include "qt/text_codec.h"
#include "shell/demo/demo_maker.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"
#include "screens.h"

namespace {

const QDate kHoy(2026, 9, 30);

// Asks for activation and then waits up to 2000 ms until the active window is the top-level window
// of w; if it never gets there, the expectation fails but the test goes on.
void Activa(QWidget* w) {
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w->window(); }, 2000));
}

// Types into a field as the user does and leaves it with Tab, so that its check runs
// and a code shows its name.
void Teclea(QLineEdit* field, const QString& text) {
  field->setFocus(Qt::TabFocusReason);
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Tab);
}

// Reads a field of the day view table's current record, turns its ANSI bytes into a QString and
// trims the padding, so that a code from the demo can be typed back into the editor.
QString Codigo(TFrmJornel* page, const char* field) {
  return xb::qt::FromAnsi(page->oDbfJornel->FieldGet(field).str).trimmed();
}

// Runs twice, first with an empty ini and then with insemination on. The first run takes the
// editing, adding, copying and blank-entry pictures; the second takes only what its single opening
// of the editor shows.
TEST(Screenshots, EntryEditorAndBlankEntries) {
  JTEST_REQUIRE_SCREENS();
  stest::InTempDir dir;
  SetFechaHoyParaPruebas(kHoy);
  QString error;
  // The demo is built in the temporary folder for the same fixed day, so the short dates typed
  // below fall near its entries.
  ASSERT_TRUE(MAKEDEMO(".", kHoy, &error)) << error.toStdString();
  for (const QStringList& ini : {QStringList{}, QStringList{"Inseminacion=1"}}) {
    dir.WriteIni(ini);
    TFrmMain w;
    auto* page = qobject_cast<TFrmJornel*>(w.oFrmJornel);
    ASSERT_NE(page, nullptr);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QScreen* screen = w.screen();
    // When the window counts as maximised but does not yet cover the screen's available area, that
    // area is set by hand so the pictures show the whole window.
    if (w.isMaximized() && w.size() != screen->availableGeometry().size()) {
      w.setGeometry(screen->availableGeometry());
    }
    QApplication::processEvents();
    // A current record is required because the three codes below are read from it.
    ASSERT_FALSE(page->oDbfJornel->Eof());
    const bool insemina = !ini.isEmpty();
    const QString evento = Codigo(page, "EVENTO");
    const QString trabajo = Codigo(page, "TRABAJO");
    const QString tecnico = Codigo(page, "CONTROLA");

    // The hook runs each time an editor is shown. It picks the picture from lAlta and aCopy: not
    // adding means editing, adding with aCopy set means copying, and anything else means a new
    // entry. Each branch ends by clicking Cancelar, so the editor closes and the JORNELEDIT call
    // that opened it returns.
    TFrmJornelEdit::SetShowHook([&](TFrmJornelEdit* f) {
      Activa(f);
      if (!f->lAlta) {
        jtest::Shoot(&w, insemina ? "editor_editar_insemina.png" : "editor_editar.png");
      } else if (f->aCopy.has_value()) {
        Teclea(f->oHora, "1730");
        jtest::Shoot(&w, "editor_copiar.png");
      } else {
        Teclea(f->oFecha, "2/10");
        Teclea(f->oHora, "9");
        Teclea(f->oEvento, evento);
        Teclea(f->oTrabajo, trabajo);
        Teclea(f->oNumero, "1250");
        Teclea(f->oTecnico, tecnico);
        jtest::Shoot(&w, "editor_alta.png");
      }
      f->oBtnCancelar->click();
    });
    JORNELEDIT(page, true);
    if (!insemina) {
      JORNELEDIT(page, false);
      JORNELEDIT(page, false, true);
      // The start date is typed and left with Tab. The end date is typed without leaving its
      // field.
      TMnuHerEntradasEnBlanco::SetShowHook([&w](TMnuHerEntradasEnBlanco* f) {
        Activa(f);
        Teclea(f->oFechaIni, "1/10/26");
        f->oFechaFin->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f->oFechaFin, "31/10/26");
        jtest::Shoot(&w, "entradas_blanco.png");
        f->oBtnCancelar->click();
      });
      MNUHERENTRADASENBLANCO(&w, page);
      TMnuHerEntradasEnBlanco::SetShowHook({});
    }
    // Clearing the hooks keeps later openings of these windows from taking pictures.
    TFrmJornelEdit::SetShowHook({});
  }
  // QDate() clears the fixed "today" that this test set.
  SetFechaHoyParaPruebas(QDate());
}

}  // namespace
