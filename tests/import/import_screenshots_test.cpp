// Pictures of the import: its dialog, a step's failure over it, and the notice shown
// while an index file is built.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <filesystem>

#include "../data/data_test_util.h"
#include "import/frm_her_importar.h"
#include "import_fixture.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_msg.h"
#include "screens.h"

namespace {

// The notice shown while the farms' index file is built, shown again on its own: the
// build is over before a picture could be taken of it.
void ShootIndexNotice() {
  QPointer<TQkFrmAviso> notice = AVISO(QString::fromUtf8("Creando índice fichero Ganaderías por Sigla"));
  jtest::Shoot(notice, "importar_indice.png");
  ARESTORE(notice);
}

}  // namespace

TEST(Screenshots, Importar) {
  JTEST_REQUIRE_SCREENS();
  itest::ImportDir dir;
  TFrmHerImportar form(nullptr, nullptr, {});
  form.show();
  jtest::Shoot(&form, "importar.png");

  dtest::NoticeRecorder notices;
  EXPECT_TRUE(form.Importar());
  ASSERT_FALSE(notices.texts().isEmpty());
  EXPECT_EQ(notices.texts()[0], QString::fromUtf8("Creando índice fichero Ganaderías por Sigla"));
  ShootIndexNotice();

  std::filesystem::remove(dir.Velmo() + "Controla.dbf");
  TQkMsg::SetShowHook([](TQkMsg* msg) {
    jtest::Shoot(msg, "importar_error.png");
    msg->oBtn1->click();
  });
  EXPECT_FALSE(form.Importar());
  TQkMsg::SetShowHook({});
}
