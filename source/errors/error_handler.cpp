/*
 * Gathers an error report and decides what follows it. ERRORLOGTEXT builds the text from the
 * description, the captured stack (demangled, without the handler's own frames) and the open work
 * areas. ESCRIBEERRORLOG converts that text to ANSI and overwrites the log. ERRORHANDLER writes
 * the log, then asks the user or exits. INSTALLERRORHANDLER routes std::terminate, the table
 * layer's reports and the fatal signals here.
 */
#include "errors/error_handler.h"

#include <cxxabi.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "dataset/dataset.h"
#include "dataset/lock_policy.h"
#include "dataset/work_area.h"
#include "errors/call_stack.h"
#include "errors/errores_hst.h"
#include "lib/data_messages.h"
#include "lib/qk_messages.h"
#include "port/path.h"
#include "qt/port_path.h"
#include "qt/text_codec.h"

namespace {

QString Demangle(const char* cNombre) {
  int nStatus = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free; a nonzero status (a name
  // that is not mangled, such as a C symbol) gives back the input unchanged.
  std::unique_ptr<char, void (*)(void*)> c(abi::__cxa_demangle(cNombre, nullptr, nullptr, &nStatus),
                                           std::free);
  return nStatus == 0 && c ? QString::fromUtf8(c.get()) : QString::fromUtf8(cNombre);
}

// "module(_ZN3fooEv+0x1c) [0x...]" with the mangled name made readable.
QString FrameLine(const char* cFrame) {
  QString c = QString::fromUtf8(cFrame);
  const qsizetype nOpen = c.indexOf(QLatin1Char('('));
  const qsizetype nPlus = c.indexOf(QLatin1Char('+'), nOpen + 1);
  // Only the text between '(' and the next '+' is treated as a name; a frame with no parenthesis,
  // or "(+0x..)" naming nothing, is kept as it is. For example, "app(_ZN3fooEv+0x1c) [0x4005]"
  // becomes "app(foo()+0x1c) [0x4005]".
  if (nOpen < 0 || nPlus < 0 || nPlus == nOpen + 1) return c;
  const QByteArray cMangled = c.mid(nOpen + 1, nPlus - nOpen - 1).toUtf8();
  return c.left(nOpen + 1) + Demangle(cMangled.constData()) + c.mid(nPlus);
}

void DataReporter(xb::DataEvent nEvent, const std::string& cTabla, const xb::Status& oStatus) {
  const QStringList aLineas = DATAEVENTTEXT(nEvent, cTabla, oStatus);
  // A lock held by another seat is part of sharing the tables; anything else that
  // stops a write is a fault nobody expected and deserves a report.
  if (nEvent == xb::DataEvent::kWriteFailed) {
    ERRORHANDLER(aLineas, true);
  } else {
    ERROR(aLineas);
  }
}

void Terminate() {
  QStringList aDescripcion{QStringLiteral("Terminación anormal del programa.")};
  // Rethrowing with no exception active would call std::terminate again, so the exception is
  // described only when one exists.
  if (std::current_exception()) aDescripcion += DESCRIBEEXCEPCION();
  ESCRIBEERRORLOG(aDescripcion);
  // This is set before std::abort raises SIGABRT, so the signal handler leaves this report in
  // place instead of writing a bare signal report.
  ERRORLOGESCRITO();
  std::abort();
}

}  // namespace

QStringList PILALLAMADAS() {
  void* aFrames[kMaxFrames];
  // CAPTURAPILA runs first, and its count bounds how many entries NOMBRESPILA reads.
  const std::vector<std::string> aNombres = NOMBRESPILA(aFrames, CAPTURAPILA(aFrames, kMaxFrames));
  QStringList aLineas;
  const int n = int(aNombres.size());
  // The handler's own frames say nothing about the error: the stack starts below them.
  int nDesde = 1;
  // Frame 0 is PILALLAMADAS itself. The outermost frame naming a handler function wins: with
  // frames ERRORLOGTEXT(1), ESCRIBEERRORLOG(2), ERRORHANDLER(3) and notify(4), nDesde is 4, and
  // notify is listed as #0.
  for (int i = 1; i < n; ++i) {
    const QString c = FrameLine(aNombres[size_t(i)].c_str());
    for (const char* cPropia : {"ERRORLOGTEXT(", "ESCRIBEERRORLOG(", "ERRORHANDLER("}) {
      if (c.contains(QLatin1String(cPropia))) nDesde = i + 1;
    }
  }
  for (int i = nDesde; i < n; ++i)
    aLineas << QStringLiteral("  #%1  ").arg(i - nDesde) + FrameLine(aNombres[size_t(i)].c_str());
  return aLineas;
}

QStringList TABLASABIERTAS() {
  QStringList aLineas;
  const xb::WorkAreas& oAreas = xb::WorkAreas::Instance();
  // Areas are numbered from 1 to kMaxAreas inclusive; empty or closed ones are skipped.
  for (int i = 1; i <= xb::WorkAreas::kMaxAreas; ++i) {
    xb::Dataset* d = oAreas.At(i);
    if (d == nullptr || !d->active()) continue;
    QString c = QStringLiteral("  Área %1: %2  %3  registro %4")
                    .arg(i)
                    .arg(QString::fromStdString(oAreas.AliasOf(i)),
                         xb::qt::FromPortPath(d->dbf()->path()))
                    .arg(d->RecNo());
    if (d->Eof()) c += QStringLiteral(" (fin)");
    const std::string cOrden = d->OrderName();
    c += QStringLiteral("  orden ") +
         (cOrden.empty() ? QStringLiteral("natural") : QString::fromStdString(cOrden));
    aLineas << c;
  }
  // An empty section still gets one line, so the report's layout stays the same.
  if (aLineas.isEmpty()) aLineas << QStringLiteral("  (ninguna)");
  return aLineas;
}

QString ERRORLOGTEXT(const QStringList& aDescripcion) {
  const QDateTime dAhora = QDateTime::currentDateTime();
  QStringList a;
  a << QStringLiteral("Error en ") + QCoreApplication::applicationName()
    << QStringLiteral("Fecha: ") + dAhora.toString(QStringLiteral("dd/MM/yyyy"))
    << QStringLiteral("Hora: ") + dAhora.toString(QStringLiteral("HH:mm:ss"));
  for (int i = 0; i < aDescripcion.size(); ++i)
    a << (i == 0 ? QStringLiteral("Descripción: ") : QStringLiteral("  ")) + aDescripcion[i];
  // The stack is captured here, inside ERRORLOGTEXT, which is one of the frames PILALLAMADAS
  // strips.
  a << QString() << QStringLiteral("Pila de llamadas:") << PILALLAMADAS();
  a << QString() << QStringLiteral("Tablas abiertas:") << TABLASABIERTAS();
  // Lines end with CR LF, the last one included, matching the signal handler's report.
  return a.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool ESCRIBEERRORLOG(const QStringList& aDescripcion) {
  const std::string cTexto = xb::qt::ToAnsi(ERRORLOGTEXT(aDescripcion));
  QFile oLog(ERRORLOGFICHERO());
  // Truncate replaces any earlier report, so the file holds only the newest error.
  if (!oLog.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A short write counts as a failure.
  const bool lOk = oLog.write(cTexto.data(), qint64(cTexto.size())) == qint64(cTexto.size());
  oLog.close();
  return lOk;
}

QStringList DESCRIBEEXCEPCION() {
  const std::type_info* oTipo = abi::__cxa_current_exception_type();
  const QString cTipo = oTipo != nullptr ? Demangle(oTipo->name()) : QStringLiteral("desconocida");
  QString cTexto;
  // Rethrowing lets the catch clauses find a std::exception base, whose what() becomes a second
  // line; other types give only the type name. This must run inside a catch block.
  try {
    throw;
  } catch (const std::exception& e) {
    cTexto = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  QStringList a{QStringLiteral("Excepción no controlada (%1)").arg(cTipo)};
  if (!cTexto.isEmpty()) a << cTexto;
  return a;
}

void ERRORHANDLER(const QStringList& aDescripcion, bool lPuedeSeguir) {
  // The log is written before the question, so the report exists whatever the user answers.
  const bool lEscrito = ESCRIBEERRORLOG(aDescripcion);
  if (lPuedeSeguir) {
    QStringList aTexto = aDescripcion;
    aTexto << QString()
           << (lEscrito ? QStringLiteral("El informe del error se ha grabado en \"Error.log\".")
                        : QStringLiteral("No se ha podido grabar el informe en \"Error.log\"."))
           << QStringLiteral("¿Terminar el programa o continuar?");
    // By the header's contract, a false answer is the choice to go on, and the caller resumes.
    if (!MSGDEFLOG(aTexto, QStringLiteral("Error"), QStringLiteral("&Terminar"),
                   QStringLiteral("&Continuar"))) {
      return;
    }
  }
  // _Exit runs no atexit handlers or static destructors, so nothing touches the broken state
  // again. With lPuedeSeguir false the program ends here without asking.
  std::_Exit(EXIT_FAILURE);
}

void INSTALLERRORHANDLER() {
  std::set_terminate(&Terminate);
  xb::SetDataReporter(&DataReporter);
  // Called last: the signal handlers copy the log path and application name as they stand at this
  // point.
  INSTALLSIGNALHANDLERS();
}
