// Pictures of the import: its dialog, a step's failure over it, and the notice shown
// while an index file is built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <filesystem>

#include "import/frm_her_importar.h"
#include "import_fixture.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_msg.h"
#include "screens.h"

namespace {

// Takes the picture of the first notice shown.
class ShootNotice : public QObject {
 public:
  ShootNotice() { qApp->installEventFilter(this); }
  ~ShootNotice() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!shot_ && event->type() == QEvent::Show) {
      if (auto* notice = qobject_cast<TQkFrmAviso*>(watched)) {
        shot_ = true;
        jtest::Shoot(notice, "importar_indice.png");
      }
    }
    return false;
  }

 private:
  bool shot_ = false;
};

}  // namespace

TEST(Screenshots, Importar) {
  JTEST_REQUIRE_SCREENS();
  itest::ImportDir dir;
  TFrmHerImportar form(nullptr, nullptr, {});
  form.show();
  jtest::Shoot(&form, "importar.png");

  {
    ShootNotice notice;
    EXPECT_TRUE(form.Importar());
  }

  std::filesystem::remove(dir.Velmo() + "Controla.dbf");
  TQkMsg::SetShowHook([](TQkMsg* msg) {
    jtest::Shoot(msg, "importar_error.png");
    msg->oBtn1->click();
  });
  EXPECT_FALSE(form.Importar());
  TQkMsg::SetShowHook({});
}
