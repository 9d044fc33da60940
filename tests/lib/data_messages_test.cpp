/*
 * Checks the Spanish message boxes that the data layer shows. Every engine failure in the table is
 * shown in one box that names the table and has a single Aceptar button. The exclusive-use
 * question returns true for Reintentar and false for Cancelar. Each case sets up a MsgAnswer with
 * the gesture that answers the next box, then reads back how many boxes appeared, their text and
 * their button captions.
 */
#include "lib/data_messages.h"

#include <gtest/gtest.h>

#include "dataset/lock_policy.h"
#include "dataset/reduse.h"
#include "msg_answer.h"

namespace {

using jtest::Char;
using jtest::Key;
using jtest::MsgAnswer;

TEST(DataMessages, EngineFailuresAreShownWithTheTable) {
  // The reporter and the question are cleared at the end, so no later test inherits them.
  INSTALLDATAMESSAGES();
  const struct {
    xb::DataEvent event;
    const char* first_line;
  } kEvents[] = {
      {xb::DataEvent::kRecordLocked, "El registro está bloqueado por otro usuario."},
      {xb::DataEvent::kAppendFailed, "No se ha podido añadir el registro:"},
      {xb::DataEvent::kIndexLocked, "El índice de la tabla está bloqueado por otro usuario."},
      {xb::DataEvent::kFileInUse, "No se ha podido abrir la tabla:"},
      {xb::DataEvent::kRecordMoved, "El registro que se estaba modificando ya no es el actual."},
      {xb::DataEvent::kWriteFailed, "No se ha podido grabar en la tabla."},
  };
  for (const auto& e : kEvents) {
    MsgAnswer answer(Key(Qt::Key_Return));
    // Every event gets the same table name and status, so only the first line tells the messages
    // apart.
    xb::ReportDataEvent(e.event, "jornel.dat", xb::Status::Locked("record 7"));
    ASSERT_EQ(answer.count(), 1) << e.first_line;
    const QStringList lines = answer.seen().text_shown.split('\n');
    EXPECT_EQ(lines.front(), QString(e.first_line));
    EXPECT_TRUE(lines.contains("Tabla: jornel.dat")) << e.first_line;
    EXPECT_EQ(answer.seen().captions, QStringList{"&Aceptar"});
  }
  xb::SetDataReporter({});
  xb::SetReduseQuestion({});
}

TEST(DataMessages, RetryQuestionAnswersReintentarOrCancelar) {
  const std::string message = xb::ReduseMessage("NOTAS.DAT", true);
  // Return takes the first button. 'r' and 'c' are the access keys of &Reintentar and &Cancelar.
  // Escape cancels.
  const struct {
    jtest::Gesture gesture;
    bool retry;
  } kAnswers[] = {
      {Key(Qt::Key_Return), true}, {Char('r'), true}, {Char('c'), false}, {Key(Qt::Key_Escape), false}};
  for (const auto& a : kAnswers) {
    MsgAnswer answer(a.gesture);
    EXPECT_EQ(DATARETRY(message), a.retry);
    EXPECT_EQ(answer.seen().captions, (QStringList{"&Reintentar", "&Cancelar"}));
    // The message's line break gives two lines, and its accents survive.
    EXPECT_EQ(answer.seen().text_shown,
              "Se necesita un uso en exclusiva del fichero NOTAS.DAT\n"
              "y está siendo utilizado por algún otro usuario.");
  }
}

}  // namespace
