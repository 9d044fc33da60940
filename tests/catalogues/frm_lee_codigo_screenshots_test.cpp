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

namespace {

void Shoot(QWidget* any, const char* file) {
  QTest::qWait(250);
  const QString path = QDir(qEnvironmentVariable("JORNEL_SCREENS")).filePath(file);
  EXPECT_TRUE(any->screen()->grabWindow(0).save(path)) << file;
}

TEST(Screenshots, OtherCodeDialogs) {
  if (std::getenv("JORNEL_SCREENS") == nullptr) {
    GTEST_SKIP() << "set JORNEL_SCREENS to a folder to get the pictures";
  }
  ctest::Catalogos cat;
  TFrmLeeGanaderia::SetShowHook([](TFrmLeeGanaderia* f) {
    f->activateWindow();
    QTest::keyClicks(f->oSigla, "ab");
    Shoot(f, "other_code_farm.png");
    f->reject();
  });
  LEEOTRAGANADERIA(nullptr);
  TFrmLeeGanaderia::SetShowHook({});
  TFrmLeeTecnico::SetShowHook([](TFrmLeeTecnico* f) {
    f->activateWindow();
    Shoot(f, "other_code_technician.png");
    f->reject();
  });
  LEEOTROTECNICO(nullptr);
  TFrmLeeTecnico::SetShowHook({});
}

}  // namespace
