// The run-time error handler, in processes of their own: an exception that reaches
// the event loop, an exception nobody catches, and a fatal signal each leave an
// "Error.log" with the description, the call stack and the open tables in the user's
// own folder for the program, and the next start moves it into the history.
#include "errors/error_handler.h"

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <stdexcept>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "dataset/lock_policy.h"
#include "errors/error_app.h"
#include "errors/errores_hst.h"
#include "errors_fixture.h"
#include "lib/qk_msg.h"
#include "seat.h"
#include "text_table.h"

// Exported, so that the report's call stack can name them.
void JornelCausaSegv() { ::raise(SIGSEGV); }
[[noreturn]] void JornelLanzaSinCapturar() { throw std::logic_error("nadie la captura"); }

namespace {

// How a seat that died of a fatal signal ends: killed by it on POSIX; on Windows the C
// runtime ends the process with exit code 3.
#ifdef _WIN32
constexpr int kFatal = 3;
#else
constexpr int kFatal = -1;
#endif

// A seat with the program's application object, the handler installed and a table
// open under the alias PRUEBA on its second record. args: folder, what to do, and the
// answer to the handler's question ("terminar" or "continuar").
int RunErrorSeat(const std::vector<std::string>& args) {
  QDir::setCurrent(QString::fromStdString(args[0]));
  ErrorsSeatApp app;
  INSTALLERRORHANDLER();

  xb::DataSource source;
  xb::Dataset d(&source);
  d.table = "Prueba.dat";
  d.alias = "PRUEBA";
  d.on_open = [](xb::Dataset& o) { return o.AddIndex("Prueba.ind"); };
  if (!d.Open()) return 10;
  d.GoTo(2);

  const std::string what = args[1];
  const bool end = args.size() > 2 && args[2] == "terminar";
  TQkMsg::SetShowHook([end](TQkMsg* m) {
    QFile seen("pregunta.txt");
    seen.open(QIODevice::Append);
    seen.write(m->oTexto->text().toUtf8() + "\n--\n");
    m->done(end ? 1 : 7);
  });
  if (what == "segv") JornelCausaSegv();
  if (what == "terminate") JornelLanzaSinCapturar();
  if (what == "escritura") {
    xb::ReportDataEvent(xb::DataEvent::kRecordLocked, "Prueba.dat", xb::Status::Locked("registro 2"));
    xb::ReportDataEvent(xb::DataEvent::kWriteFailed, "Prueba.dat", xb::Status::IoError("disco lleno"));
    return 0;
  }
  QTimer::singleShot(0, [] { throw std::runtime_error("fallo de prueba"); });
  QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
  return QCoreApplication::exec();
}

JTEST_SEAT(error_seat) { return RunErrorSeat(args); }

class ErrorHandler : public ErrorsTest {
 protected:
  void SetUp() override {
    ErrorsTest::SetUp();
    jtest::WriteTextTable(dir_.File("Prueba.dat"), dir_.File("Prueba.ind"), {{"CODIGO", 2}, {"NOMBRE", 20}},
                          {{"01", "uno"}, {"02", "dos"}, {"03", "tres"}});
  }

  int Run(const std::string& what, const std::string& answer = "terminar") {
    const pid_t pid = jtest::StartSeat("error_seat", {dir_.path(), what, answer});
    return jtest::WaitSeat(pid);
  }

  // The log, as text; and the same moved into the history by the next start.
  QString LogThenNextStart() {
    const QByteArray log = Read(UserLog());
    EXPECT_TRUE(QFile::exists(UserLog()));
    EXPECT_FALSE(QFile::exists("Error.log"));  // not in the shared data folder
    EXPECT_EQ(RECOGEERRORLOG(ERRORLOGCARPETA()).size(), 1);
    EXPECT_FALSE(QFile::exists(UserLog()));
    EXPECT_TRUE(Read("Errores.Hst").startsWith(log));
    EXPECT_TRUE(Read("Errores.Hst").endsWith(Trailer()));
    return QString::fromLatin1(log);
  }
};

void ExpectReportParts(const QString& log) {
  EXPECT_TRUE(log.startsWith("Error en Jornel\r\nFecha: " + QDate::currentDate().toString("dd/MM/yyyy") +
                             "\r\nHora: "))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Pila de llamadas:\r\n")) << log.toStdString();
  EXPECT_TRUE(log.contains(QString::fromLatin1("\xC1rea 1: PRUEBA  ")) && log.contains("Prueba.dat  registro 2  orden CODIGO"))
      << log.toStdString();
}

TEST_F(ErrorHandler, AnExceptionInTheEventLoopIsReportedAndEndsWhenAsked) {
  EXPECT_EQ(Run("throw", "terminar"), 1);
  const QString log = LogThenNextStart();
  ExpectReportParts(log);
  EXPECT_TRUE(log.contains(QString::fromLatin1("Descripci\xF3n: Excepci\xF3n no controlada (std::runtime_error)\r\n  fallo de prueba")))
      << log.toStdString();
  EXPECT_TRUE(log.contains("  #0  ") && log.contains("TJornelApp::notify")) << log.toStdString();
  EXPECT_TRUE(Read("pregunta.txt").contains("¿Terminar el programa o continuar?"));
}

TEST_F(ErrorHandler, TheUserMayGoOn) {
  EXPECT_EQ(Run("throw", "continuar"), 0);  // the loop went on and ended normally
  EXPECT_TRUE(Read(UserLog()).contains("fallo de prueba"));
}

TEST_F(ErrorHandler, AFatalSignalIsReportedWithSafeCallsAndEnds) {
  EXPECT_EQ(Run("segv"), kFatal);  // died by the signal
  const QString log = LogThenNextStart();
  ExpectReportParts(log);
  EXPECT_TRUE(log.contains(QString::fromLatin1("Descripci\xF3n: se\xF1" "al SIGSEGV"))) << log.toStdString();
  EXPECT_TRUE(log.contains("JornelCausaSegv")) << log.toStdString();
  EXPECT_FALSE(QFile::exists("pregunta.txt"));  // nothing is asked
}

TEST_F(ErrorHandler, AnExceptionNobodyCatchesIsReportedOnceAndEnds) {
  EXPECT_EQ(Run("terminate"), kFatal);  // abort
  const QString log = LogThenNextStart();
  ExpectReportParts(log);
  EXPECT_TRUE(log.contains("std::logic_error")) << log.toStdString();
  EXPECT_TRUE(log.contains("nadie la captura")) << log.toStdString();
  EXPECT_FALSE(log.contains("SIGABRT")) << log.toStdString();  // the abort did not replace it
}

TEST_F(ErrorHandler, AFailedWriteIsReportedALockedRecordOnlyTold) {
  EXPECT_EQ(Run("escritura", "continuar"), 0);
  const QString asked = QString::fromUtf8(Read("pregunta.txt"));
  const QStringList dialogs = asked.split("\n--\n", Qt::SkipEmptyParts);
  ASSERT_EQ(dialogs.size(), 2) << asked.toStdString();
  EXPECT_TRUE(dialogs[0].startsWith("El registro está bloqueado por otro usuario.")) << asked.toStdString();
  EXPECT_FALSE(dialogs[0].contains("¿Terminar"));
  EXPECT_TRUE(dialogs[1].contains("No se ha podido grabar en la tabla.")) << asked.toStdString();
  EXPECT_TRUE(dialogs[1].contains("¿Terminar el programa o continuar?"));
  const QString log = LogThenNextStart();
  ExpectReportParts(log);
  EXPECT_TRUE(log.contains("No se ha podido grabar en la tabla.\r\n  Tabla: Prueba.dat\r\n  Detalle: disco lleno"))
      << log.toStdString();
  EXPECT_FALSE(log.contains("bloqueado"));

  EXPECT_EQ(Run("escritura", "terminar"), 1);
}

TEST_F(ErrorHandler, TheReportListsNoTablesWhenNoneIsOpen) {
  ASSERT_TRUE(ESCRIBEERRORLOG({"Prueba", "segunda linea"}));
  const QString log = QString::fromLatin1(Read(UserLog()));
  EXPECT_TRUE(log.contains(QString::fromLatin1("Descripci\xF3n: Prueba\r\n  segunda linea\r\n")));
  EXPECT_TRUE(log.endsWith("Tablas abiertas:\r\n  (ninguna)\r\n")) << log.toStdString();
}

}  // namespace
