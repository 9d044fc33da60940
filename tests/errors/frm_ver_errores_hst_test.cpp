// The viewer of the error history: opening it, deleting, saving a copy, printing and
// sending (with the real mail code against a server that is not there).
#include "errors/frm_ver_errores_hst.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QToolBar>

#include "errors/error_handler.h"
#include "errors/errores_hst.h"
#include "errors_fixture.h"
#include "lib/qk_frm_aviso.h"
#include "lib/qk_msg.h"
#include "mail/cnc_file.h"
#include "mail/envia_errores.h"
#include "screens.h"

namespace {

QAction* PrintButton(TFrmVerErroresHst* f) {
  for (QAction* a : f->oToolBar->actions()) {
    if (a->toolTip() == "Imprimir") return a;
  }
  return nullptr;
}

class Viewer : public ErrorsTest {
 protected:
  void TearDown() override {
    TFrmVerErroresHst::SetShowHook({});
    TFrmVerErroresHst::SetSaveDialog({});
    SETIMPRIMEERRORES({});
    SETENVIAERRORES({});
    ErrorsTest::TearDown();
  }
  // Opens the viewer with the menu command and runs bAct on it once it is on screen.
  bool Open(std::function<void(TFrmVerErroresHst*)> act) {
    bool opened = false;
    TFrmVerErroresHst::SetShowHook([&](TFrmVerErroresHst* f) {
      opened = true;
      act(f);
      if (f->isVisible()) f->MnuSalir();
    });
    VERERRORESHST(nullptr);
    return opened;
  }
};

TEST_F(Viewer, NothingToShowIsReported) {
  EXPECT_FALSE(Open([](TFrmVerErroresHst*) {}));
  EXPECT_EQ(shown_, QStringList{"No existe fichero de errores del programa"});
}

TEST_F(Viewer, APendingLogIsTakenInAndShown) {
  Write("Error.log", "Error en Jornel\r\nDescripci\xF3n\r\n");  // Windows-1252
  QString memo, caption;
  QStringList menu, tips;
  ASSERT_TRUE(Open([&](TFrmVerErroresHst* f) {
    memo = f->oMemo->toPlainText();
    caption = f->windowTitle();
    for (QAction* a : f->oMenu->actions()) menu << a->text() + "|" + a->statusTip();
    for (QAction* a : f->oToolBar->actions()) tips << (a->isSeparator() ? "-" : a->toolTip());
    EXPECT_TRUE(f->oMemo->isReadOnly());
    EXPECT_EQ(f->oMemo->geometry(), QRect(15, 50, 610, 280));
  }));
  EXPECT_FALSE(QFile::exists("Error.log"));
  EXPECT_TRUE(QFile::exists("Errores.Hst"));
  EXPECT_EQ(caption, "Consulta errores del programa");
  EXPECT_TRUE(memo.startsWith("Error en Jornel\nDescripción\nJornel ====")) << memo.toStdString();
  EXPECT_EQ(menu, (QStringList{"&Borrar|Borra el fichero de errores del programa",
                               "&Grabar|Graba el fichero de errores en un dispositivo externo",
                               "&Imprimir|Imprime el fichero de errores del programa",
                               "&Enviar|Envía el fichero de errores por correo electrónico a los encargados "
                               "del programa",
                               "&Salir|Abandona este proceso"}));
  EXPECT_EQ(tips, (QStringList{"Borrar", "-", "Grabar", "Imprimir", "Enviar", "-", "Salir"}));
}

TEST_F(Viewer, DeletingAsksAndClosesTheViewer) {
  Write("Errores.Hst", "historia");
  answer_ = 7;  // No
  ASSERT_TRUE(Open([](TFrmVerErroresHst* f) { f->MnuBorrar(); }));
  EXPECT_EQ(shown_, QStringList{"¿Borrar el fichero de errores?"});
  EXPECT_TRUE(QFile::exists("Errores.Hst"));

  answer_ = 1;  // Si
  bool closed = false;
  ASSERT_TRUE(Open([&](TFrmVerErroresHst* f) {
    f->MnuBorrar();
    closed = !f->isVisible();
  }));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(QFile::exists("Errores.Hst"));
  shown_.clear();
  EXPECT_FALSE(Open([](TFrmVerErroresHst*) {}));
  EXPECT_EQ(shown_, QStringList{"No existe fichero de errores del programa"});
}

TEST_F(Viewer, SavingACopyProposesTheConfiguredFolderAndKeepsTheName) {
  jtest::TempDir other;
  const QByteArray history("l\xEDnea 1\r\nl\xEDnea 2\x1A\r\n");
  Write("Errores.Hst", history);
  Write("jornel.ini", ("[General]\r\nUnidad=" + other.path() + "/\r\n").c_str());
  QStringList proposed;
  const QString target = QString::fromStdString(other.File("copia.hst"));
  TFrmVerErroresHst::SetSaveDialog([&](QWidget*, const QString& name) {
    proposed << name;
    return target;
  });
  ASSERT_TRUE(Open([](TFrmVerErroresHst* f) {
    f->MnuGrabar();
    f->MnuGrabar();
  }));
  EXPECT_EQ(proposed, (QStringList{QString::fromStdString(other.File("Errores.Hst")), target}));
  EXPECT_EQ(Read(target), history);
  EXPECT_TRUE(shown_.isEmpty());
}

TEST_F(Viewer, PrintingWaitsForThePrintEngine) {
  Write("Errores.Hst", "uno\r\ndos\r\n");
  bool enabled = true;
  ASSERT_TRUE(Open([&](TFrmVerErroresHst* f) { enabled = f->oMnuImprimir->isEnabled() || PrintButton(f)->isEnabled(); }));
  EXPECT_FALSE(enabled);

  QString printed;
  SETIMPRIMEERRORES([&](QWidget*, const QString& text) { printed = text; });
  ASSERT_TRUE(Open([&](TFrmVerErroresHst* f) {
    enabled = f->oMnuImprimir->isEnabled() && PrintButton(f)->isEnabled();
    PrintButton(f)->trigger();
  }));
  EXPECT_TRUE(enabled);
  EXPECT_EQ(printed, "uno\r\ndos\r\n");
}

TEST_F(Viewer, SendingShowsTheNoticeAndReportsAnUnreachableServer) {
  Write("Errores.Hst", "historia\r\n");
  Write("jornel.cni", CNCESCRIBE({"", "", "", "", "", "127.0.0.1:1", "u", CODIFICA("p"), "a@b.c"}));
  QString notice;
  bool enabled_while_sending = true;
  SETENVIAERRORES([&](const QString& text) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* a = qobject_cast<TQkFrmAviso*>(w); a != nullptr && a->isVisible()) notice = a->oTexto->text();
      if (auto* v = qobject_cast<TFrmVerErroresHst*>(w)) enabled_while_sending = v->isEnabled();
    }
    return ENVIAERRORES(text);
  });
  ASSERT_TRUE(Open([](TFrmVerErroresHst* f) { f->MnuEnviar(); }));
  EXPECT_EQ(notice, "Enviando errores por correo electrónico");
  EXPECT_FALSE(enabled_while_sending);
  EXPECT_EQ(shown_, QStringList{"Se ha producido un error enviando los errores por correo electrónico"});
  EXPECT_EQ(Read("Errores.Hst"), "historia\r\n");
}

TEST_F(Viewer, Screenshot) {
  JTEST_REQUIRE_SCREENS();
  QByteArray history;
  for (int i = 1; i <= 3; ++i) {
    history += "Error en Jornel\r\nFecha: 14/12/2026\r\nHora: 10:3" + QByteArray::number(i) +
               ":07\r\nDescripci\xF3n: Excepci\xF3n no controlada (std::runtime_error)\r\n  fallo de prueba\r\n\r\n"
               "Pila de llamadas:\r\n  #0  ./jornel(TJornelApp::notify(QObject*, QEvent*)+0x5c) [0x55d1c2a4]\r\n"
               "  #1  /lib/libQt6Core.so.6(QCoreApplication::notifyInternal2(QObject*, QEvent*)+0x118) [0x7f21]\r\n\r\n"
               "Tablas abiertas:\r\n  \xC1rea 1: JORNEL  Jornel.dat  registro 12  orden FECHA\r\n" +
               Trailer() + "\r\n";
  }
  Write("Errores.Hst", history);
  SETENVIAERRORES([](const QString&) { return true; });
  ASSERT_TRUE(Open([](TFrmVerErroresHst* f) { jtest::Shoot(f, "errores_hst.png"); }));
}

}  // namespace

namespace {

TEST_F(Viewer, QuestionScreenshot) {
  JTEST_REQUIRE_SCREENS();
  TQkMsg::SetShowHook([](TQkMsg* m) {
    jtest::Shoot(m, "error_pregunta.png");
    m->done(7);  // go on
  });
  ERRORHANDLER({QString::fromUtf8("Excepción no controlada (std::runtime_error)"), "fallo de prueba"}, true);
  EXPECT_TRUE(QFile::exists("Error.log"));
}

}  // namespace
