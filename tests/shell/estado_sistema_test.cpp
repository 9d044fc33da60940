// "Estado &sistema" opens the error history, taking in a log left by a crash.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>

#include "errors/frm_ver_errores_hst.h"
#include "shell/commands.h"
#include "shell/frm_main.h"
#include "shell_test_util.h"

namespace {

// Error.log is written with a CRLF line end. The history is expected to begin with the same line
// ending in plain "\n", the log to be gone and Errores.Hst to exist.
TEST(EstadoSistema, OpensTheErrorHistory) {
  stest::InTempDir dir;
  {
    QFile log("Error.log");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("Error en Jornel\r\n");
  }
  TFrmMain w;
  QString shown;
  // The hook copies the memo's text and closes the window with MnuSalir, so Run returns.
  TFrmVerErroresHst::SetShowHook([&shown](TFrmVerErroresHst* f) {
    shown = f->oMemo->toPlainText();
    f->MnuSalir();
  });
  w.Commands()->Run(TCmd::kEstadoSistema);
  TFrmVerErroresHst::SetShowHook({});
  EXPECT_TRUE(shown.startsWith("Error en Jornel\n")) << shown.toStdString();
  EXPECT_FALSE(QFile::exists("Error.log"));
  EXPECT_TRUE(QFile::exists("Errores.Hst"));
}

}  // namespace
