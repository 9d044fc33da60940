// Pictures of the code lookups over a small form when JORNEL_SCREENS names a folder
// for them: the farm and job pickers, the event picker (Shift+F9), the word search
// and its chooser with 3 and with 12 matches. Run under a real display
// (QT_QPA_PLATFORM=xcb with Xvfb) so that the dialogs are on the pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "lib/form_aspect.h"
#include "lib/frm_a_elige.h"
#include "lib/frm_select.h"
#include "lib/frm_select_gan.h"
#include "lib/lee_codigos.h"
#include "lib/qk_buscar.h"
#include "lookup_fixture.h"
#include "qt/browse.h"
#include "qt/layout_font.h"
#include "screens.h"

namespace {

// The three code fields of an entry form, at the left of the screen.
class Form : public QDialog {
 public:
  explicit Form(ltest::Catalogos& cat) {
    setFont(xb::qt::LayoutFont(QStringLiteral("MS Sans Serif"), 10));
    setFixedSize(300, 150);
    const char* labels[] = {"Ganadería:", "Trabajo:", "Técnico:"};
    for (int i = 0; i < 3; ++i) {
      auto* l = new QLabel(QString::fromUtf8(labels[i]), this);
      l->setGeometry(16, 20 + 36 * i, 80, 20);
      fields[i] = new QLineEdit(this);
      fields[i]->setGeometry(100, 20 + 36 * i, 32, 20);
    }
    LEEGANADERIA(fields[0], this, cat.ganaderia());
    LEETRABAJO(fields[1], this, cat.trabajo());
    LEETECNICO(fields[2], this, cat.tecnico());
    SETMODOEDIT(this);
    move(20, 20);
  }
  QLineEdit* fields[3] = {};
};

TEST(Screenshots, Lookups) {
  JTEST_REQUIRE_SCREENS();
  ltest::Catalogos cat;
  SETEVENTOSLEE([&cat] { return cat.evento(); });
  Form form(cat);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();

  auto pick = [&form](const char* file) {
    return [&form, file](TFrmSelect* f) {
      QTest::keyClick(f->oDBBrowse1, Qt::Key_Down);
      jtest::Shoot(&form, file);
      f->done(TFrmSelect::kCancelar);
    };
  };
  TFrmSelectGan::SetShowHook(pick("lookup_farm_picker.png"));
  form.fields[0]->setFocus();
  QTest::keyClick(form.fields[0], Qt::Key_F9);
  TFrmSelectGan::SetShowHook({});

  TFrmSelect::SetShowHook(pick("lookup_event_picker.png"));
  QTest::keyClick(form.fields[0], Qt::Key_F9, Qt::ShiftModifier);
  TFrmSelect::SetShowHook(pick("lookup_job_picker.png"));
  form.fields[1]->setFocus();
  QTest::keyClick(form.fields[1], Qt::Key_F9);
  TFrmSelect::SetShowHook({});

  // The word search, then its chooser with 3 matches and with 12.
  TFrmAElige::SetShowHook([&form](TFrmAElige* c) {
    jtest::Shoot(&form, c->oBrowse->rowCount() > 10 ? "lookup_chooser_12.png" : "lookup_chooser_3.png");
    c->reject();
  });
  TFrmQkBuscar::SetShowHook([&form](TFrmQkBuscar* f) {
    f->oTexto->setText(QStringLiteral("juan"));
    jtest::Shoot(&form, "lookup_search.png");
    QTest::keyClick(f->oTexto, Qt::Key_Return);
    f->oTexto->setText(QStringLiteral("coop"));
    QTest::keyClick(f->oTexto, Qt::Key_Return);
    f->done(TFrmQkBuscar::kCancelar);
  });
  form.fields[0]->setFocus();
  QTest::keyClick(form.fields[0], Qt::Key_F8);
  TFrmQkBuscar::SetShowHook({});
  TFrmAElige::SetShowHook({});
  SETEVENTOSLEE({});
}

}  // namespace
