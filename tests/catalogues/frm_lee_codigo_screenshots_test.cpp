// Pictures of the other-code dialogs when JORNEL_SCREENS names a folder for them. Run
// under a real display (QT_QPA_PLATFORM=xcb with Xvfb).
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <cstdlib>

#include "catalogues/frm_lee_ganaderia.h"
#include "catalogues/frm_lee_tecnico.h"
#include "otro_codigo_fixture.h"
#include "screens.h"

namespace {

TEST(Screenshots, OtherCodeDialogs) {
  JTEST_REQUIRE_SCREENS();
  ctest::Catalogos cat;
  TFrmLeeGanaderia::SetShowHook([](TFrmLeeGanaderia* f) {
    f->activateWindow();
    QTest::keyClicks(f->oSigla, "ab");
    jtest::Shoot(f, "other_code_farm.png");
    f->reject();
  });
  LEEOTRAGANADERIA(nullptr);
  TFrmLeeGanaderia::SetShowHook({});
  TFrmLeeTecnico::SetShowHook([](TFrmLeeTecnico* f) {
    f->activateWindow();
    jtest::Shoot(f, "other_code_technician.png");
    f->reject();
  });
  LEEOTROTECNICO(nullptr);
  TFrmLeeTecnico::SetShowHook({});
}

}  // namespace
