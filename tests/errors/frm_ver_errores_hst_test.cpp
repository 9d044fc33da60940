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
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QToolBar>
#include <unistd.h>

#include "errors/error_handler.h"
#include "errors/errores_hst.h"
#include "errors_fixture.h"
#include "lib/qk_frm_aviso.h"
#include "lib/frm_preview.h"
#include "lib/config.h"
#include "lib/qk_msg.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "mail/cnc_file.h"
#include "mail/envia_errores.h"
#include "screens.h"

namespace {

// Finds the print action by its tooltip text; returns null when no toolbar action has that
// tooltip.
QAction* PrintButton(TFrmVerErroresHst* f) {
  for (QAction* a : f->oToolBar->actions()) {
    if (a->toolTip() == "Imprimir") return a;
  }
  return nullptr;
}

class Viewer : public ErrorsTest {
 protected:
  // Clears the viewer's hooks and the sending function before the base TearDown, because their
  // lambdas capture a finished test's locals.
  void TearDown() override {
    TFrmVerErroresHst::SetShowHook({});
    TFrmVerErroresHst::SetSaveDialog({});
    SETENVIAERRORES({});
    ErrorsTest::TearDown();
  }
  // Opens the viewer with the menu command and runs bAct on it once it is on screen.
  bool Open(std::function<void(TFrmVerErroresHst*)> act) {
    // Set only inside the show hook, so false means VERERRORESHST returned without putting the
    // viewer on screen.
    bool opened = false;
    TFrmVerErroresHst::SetShowHook([&](TFrmVerErroresHst* f) {
      opened = true;
      act(f);
      // Closes through the viewer's own exit command unless the action already closed it, as
      // deleting does.
      if (f->isVisible()) f->MnuSalir();
    });
    VERERRORESHST(nullptr);
    return opened;
  }
};

// The working folder holds neither Error.log nor Errores.Hst, so the viewer never opens and only
// this message appears.
TEST_F(Viewer, NothingToShowIsReported) {
  EXPECT_FALSE(Open([](TFrmVerErroresHst*) {}));
  EXPECT_EQ(shown_, QStringList{"No existe fichero de errores del programa"});
}

TEST_F(Viewer, APendingLogIsTakenInAndShown) {
  // The log ends with CRLF, which the memo is expected to show as plain newlines, followed by the
  // trailer line.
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
  // Opening takes the pending log into the history: Error.log is gone and Errores.Hst now exists.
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

// The first pass answers No, so the file stays. After the second answer the viewer hides itself
// and the file is gone, so a third open finds nothing to show.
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
  // These bytes go beyond plain ASCII, and the copy must match them byte for byte.
  const QByteArray history("l\xEDnea 1\r\nl\xEDnea 2\x1A\r\n");
  Write("Errores.Hst", history);
  // Unidad names the other folder, so the first name proposed is that folder followed by the
  // history's file name.
  Write("jornel.ini", ("[General]\r\nUnidad=" + other.path() + "/\r\n").c_str());
  QStringList proposed;
  const QString target = QString::fromStdString(other.File("copia.hst"));
  TFrmVerErroresHst::SetSaveDialog([&](QWidget*, const QString& name) {
    proposed << name;
    return target;
  });
  ASSERT_TRUE(Open([](TFrmVerErroresHst* f) {
    f->MnuGrabar();
    // Saving twice shows that the second proposal is the file chosen the first time.
    f->MnuGrabar();
  }));
  EXPECT_EQ(proposed, (QStringList{QString::fromStdString(other.File("Errores.Hst")), target}));
  EXPECT_EQ(Read(target), history);
  EXPECT_TRUE(shown_.isEmpty());
}

// The name proposed when "Unidad" is empty, or any other name of the history itself:
// the copy is refused and the history stays whole.
TEST_F(Viewer, SavingTheHistoryOntoItselfLeavesItWhole) {
  // Each case rewrites the history in place. The proposal is then the bare file name, since the
  // ini sets no Unidad.
  const QByteArray history("Error en Jornel\r\n" + Trailer());
  ASSERT_TRUE(QDir().mkdir("sub"));
  const QString here = QDir::currentPath();
  const struct {
    const char* name;
    QString chosen;
  } cases[] = {
      {"the proposed name", "Errores.Hst"},
      {"another case", "ERRORES.HST"},
      {"./ form", "./errores.hst"},
      {"through a folder and ..", here + "/sub/../Errores.Hst"},
      {"a symbolic link", here + "/enlace.hst"},
      {"a hard link", "otro-nombre.hst"},
  };
  // The symbolic link is made once, before the loop. Because Write truncates in place, the link
  // keeps reaching the current history, as the last check confirms.
  ASSERT_TRUE(QFile::link("Errores.Hst", "enlace.hst"));
  for (const auto& c : cases) {
    Write("Errores.Hst", history);
    // The hard link is made only for its own case, which comes last, so earlier cases do not see
    // the extra name.
    if (QString(c.name) == "a hard link") {
      ASSERT_EQ(::link("Errores.Hst", "otro-nombre.hst"), 0);
    }
    shown_.clear();
    QStringList proposed;
    TFrmVerErroresHst::SetSaveDialog([&](QWidget*, const QString& name) {
      proposed << name;
      return c.chosen;
    });
    ASSERT_TRUE(Open([](TFrmVerErroresHst* f) { f->MnuGrabar(); })) << c.name;
    EXPECT_EQ(proposed, QStringList{"Errores.Hst"}) << c.name;
    EXPECT_EQ(Read("Errores.Hst"), history) << c.name;
    EXPECT_EQ(shown_, QStringList{"El fichero elegido es el propio fichero de errores: elija otro nombre o "
                                  "dispositivo para la copia."})
        << c.name;
    // "Errores.Hst" is matched as a case-insensitive substring, and exactly one match means no
    // copy was made under another case of the name.
    EXPECT_EQ(QDir().entryList(QDir::Files).filter("Errores.Hst", Qt::CaseInsensitive).size(), 1) << c.name;
  }
  EXPECT_EQ(Read("enlace.hst"), history);
}

// A copy replaces an earlier file only once it is whole: when the history cannot be
// read any more (another seat deleted it), the earlier copy stays.
TEST_F(Viewer, ACopyReplacesAnEarlierFileOnlyWhenComplete) {
  jtest::TempDir other;
  const QString target = QString::fromStdString(other.File("copia.hst"));
  Write(target, "copia anterior");
  Write("Errores.Hst", "historia nueva");
  TFrmVerErroresHst::SetSaveDialog([&](QWidget*, const QString&) { return target; });
  // The first save replaces the earlier copy. The earlier copy is then put back and the history
  // removed, so the second save cannot read its source.
  ASSERT_TRUE(Open([&](TFrmVerErroresHst* f) {
    f->MnuGrabar();
    EXPECT_EQ(Read(target), "historia nueva");
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join('|').toStdString();
    Write(target, "copia anterior");
    ASSERT_TRUE(QFile::remove("Errores.Hst"));
    f->MnuGrabar();
  }));
  EXPECT_EQ(Read(target), "copia anterior");
  // The failed save reports the target path and keeps the earlier copy.
  EXPECT_EQ(shown_, (QStringList{"No se ha podido grabar el fichero de errores en\n" + target}));
  // Nothing left behind beside it.
  EXPECT_EQ(QDir(QString::fromStdString(other.path())).entryList(QDir::Files), QStringList{"copia.hst"});
}

// The print button builds the printout and shows it in the preview; the preview saves
// it as a PDF file, read back with poppler's pdftotext.
TEST_F(Viewer, PrintingShowsTheHistoryInThePreview) {
  // pdftotext is looked up on PATH, and the test is skipped when it is absent.
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    GTEST_SKIP() << "pdftotext (Debian poppler-utils) is needed";
  }
  Write("Errores.Hst", "Error en Jornel\r\nDescripci\xF3n: fallo\r\n" + Trailer());
  const QString pdf = QDir::current().absoluteFilePath("errores.pdf");
  QString preview_title;
  // The PDF dialog hook picks the file and accepts. The preview hook fires the PDF action and then
  // closes the preview.
  TShowHook<TFrmGuardaPdf>::Set([&](TFrmGuardaPdf* d) {
    d->selectFile(pdf);
    QMetaObject::invokeMethod(d, "accept");
  });
  TShowHook<TFrmPreview>::Set([&](TFrmPreview* p) {
    preview_title = p->windowTitle();
    p->oPreview->oAccPdf->trigger();
    p->close();
  });
  bool enabled = false;
  ASSERT_TRUE(Open([&](TFrmVerErroresHst* f) {
    enabled = f->oMnuImprimir->isEnabled() && PrintButton(f)->isEnabled();
    PrintButton(f)->trigger();
  }));
  // Reset here because both hooks capture this test's locals.
  TShowHook<TFrmPreview>::Set({});
  TShowHook<TFrmGuardaPdf>::Set({});
  EXPECT_TRUE(enabled);
  EXPECT_EQ(preview_title, "Fichero de errores del programa: Jornel");
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  // Waits up to 30 seconds for the text of the PDF.
  p.waitForFinished(30000);
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  for (const QString& part : {QString("Fichero de errores del programa: Jornel"), QString("Velmo"),
                              QString("Página: 1"), QString("Error en Jornel"),
                              QString("Descripción: fallo"), QString("Jornel =====")}) {
    EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
  }
  EXPECT_TRUE(shown_.isEmpty());
}

// The printout on the recording canvas (a character of 10 points 20 tenths of a
// millimetre wide, a row 40 high, A4 without unprintable border), with the defaults.
class Printout : public ErrorsTest {
 protected:
  // Prints to a canvas that records each drawing call as a line of text. Windows are off and the
  // defaults are applied before IMPRIMEERRORES runs.
  void Print(const QString& text) {
    auto canvas = std::make_unique<TPrnCanvasLog>();
    TPrnCanvasLog* log = canvas.get();
    TQkPrn prn(std::move(canvas));
    prn.lVentanas = false;
    SETPRNDEF(prn);
    EXPECT_TRUE(IMPRIMEERRORES(prn, text));
    pages_ = prn.Documento()->Paginas();
    log_ = log->aLog;
    // Matches text drawn at x 250 tenths of a millimetre. Group 1 is the row's top and group 2 its
    // text.
    static const QRegularExpression row("^texto 250 ([0-9.]+) .* izq '(.*)'$");
    for (const QString& l : log_) {
      if (const auto m = row.match(l); m.hasMatch()) {
        rows_ << m.captured(2);
        tops_ << m.captured(1).toDouble();
      }
    }
  }
  QStringList log_, rows_;  // rows_: the texts drawn 25 mm from the left edge
  QList<double> tops_;
  int pages_ = 0;
};

// Each row is 40 below the last. The 300-character line is drawn in one call 6000 wide (300 × 20),
// with no clipping call.
TEST_F(Printout, EveryLineIsARowTwentyFiveMillimetresInNeitherCutNorWrapped) {
  const QString long_line = QString("x").repeated(300);
  Print("uno\r\n\r\n" + long_line + "\r\nfin");
  EXPECT_EQ(log_.value(0), "doc Fichero de errores del programa: Jornel");
  EXPECT_EQ(rows_, (QStringList{"uno", "", long_line, "fin"}));
  ASSERT_EQ(tops_.size(), 4);
  for (int i = 1; i < 4; ++i) EXPECT_DOUBLE_EQ(tops_[i] - tops_[i - 1], 40) << i;
  EXPECT_TRUE(log_.filter("recorta").isEmpty()) << log_.join("\n").toStdString();
  EXPECT_TRUE(log_.contains("texto 250 " + QString::number(tops_[2]) + " 6000 40 izq '" + long_line + "'"));
  EXPECT_EQ(pages_, 1);
}

TEST_F(Printout, AnEmptyHistoryPrintsOnePageWithTheHeadingOnly) {
  Print("");
  EXPECT_EQ(pages_, 1);
  // An empty text still yields one empty row.
  EXPECT_EQ(rows_, QStringList{""});
  EXPECT_FALSE(log_.filter("'Fichero de errores del programa: Jornel'").isEmpty());
  EXPECT_FALSE(log_.filter("'Página: 1'").isEmpty());
}

TEST_F(Printout, ALongHistoryBreaksPagesWithTheHeadingOnEach) {
  QStringList lines;
  for (int i = 1; i <= 200; ++i) lines << QString("línea %1").arg(i);
  // 200 lines plus a final CRLF give 201 rows, the last empty. They span 4 pages, each with the
  // heading and its page number once.
  Print(lines.join("\r\n") + "\r\n");
  EXPECT_EQ(rows_, lines + QStringList{""});
  EXPECT_EQ(pages_, 4);
  EXPECT_EQ(log_.filter("'Fichero de errores del programa: Jornel'").size(), pages_);
  for (int n = 1; n <= pages_; ++n) EXPECT_EQ(log_.filter(QString("'Página: %1'").arg(n)).size(), 1) << n;
  // 2970 is the A4 height in tenths of a millimetre, and no row may start in the last 100 of it.
  for (double top : tops_) EXPECT_LE(top, 2970 - 100) << "a row starts in the bottom margin";
}

TEST_F(Viewer, SendingShowsTheNoticeAndReportsAnUnreachableServer) {
  Write("Errores.Hst", "historia\r\n");
  Write("jornel.cni", CNCESCRIBE({"", "", "", "", "", "127.0.0.1:1", "u", CODIFICA("p"), "a@b.c"}));
  QString notice;
  bool enabled_while_sending = true;
  // Wraps the real sender. While it runs, it records the visible notice's text and whether the
  // viewer is enabled.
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
  // The failure becomes one message, and the history is left as it was.
  EXPECT_EQ(shown_, QStringList{"Se ha producido un error enviando los errores por correo electrónico"});
  EXPECT_EQ(Read("Errores.Hst"), "historia\r\n");
}

TEST_F(Viewer, Screenshot) {
  JTEST_REQUIRE_SCREENS();
  QByteArray history;
  // Three full reports that differ only in the minute of their time, each ending in a trailer
  // line.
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
