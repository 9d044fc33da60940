// Every question function against every key a user may press: the answer, and which
// button had the focus (and so takes Enter).
#include "lib/qk_messages.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <functional>

#include "msg_answer.h"

namespace {

using jtest::Char;
using jtest::Key;
using jtest::MsgAnswer;

// Used as an expected answer that no function returns, so the check looks at closed_by_answer and
// not at the result.
constexpr int kStaysOpen = -1;  // the key did not close the dialog

// One question function under test, wrapped so every variant returns an int whatever its own
// return type.
struct Function {
  const char* name;
  std::function<int()> ask;
  int focus;  // index of the button that has the focus when the dialog opens
};

// Shared by every call, so only the function and the key change from case to case.
const QString kText = QStringLiteral("¿Desea continuar?");

// The void functions answer 0 once closed.
const Function kAviso{"MSGAVISO", [] { MSGAVISO(kText); return 0; }, 0};
const Function kStop{"MSGSTOP", [] { MSGSTOP(kText); return 0; }, 0};
const Function kAlerta{"MSGALERTA", [] { MSGALERTA(kText); return 0; }, 0};
const Function kError{"ERROR", [] { ERROR(kText); return 0; }, 0};
const Function kAceptarCancelar{"MSGACEPTARCANCELAR", [] { return int(MSGACEPTARCANCELAR(kText)); }, 0};
// Buttons read Aceptar then Cancelar as with kAceptarCancelar, but the focus starts on the second
// one, so Enter gives 0 (see the cases below).
const Function kCancelarAceptar{"MSGCANCELARACEPTAR", [] { return int(MSGCANCELARACEPTAR(kText)); }, 1};
const Function kBorrar{"MSGBORRAR", [] { return int(MSGBORRAR(kText)); }, 1};
const Function kReintentar{"MSGREINTENTARCANCELAR", [] { return int(MSGREINTENTARCANCELAR(kText)); }, 0};
// Unlike the two-way questions it returns an int with three answers: 1 for Si, 7 for No, 2 for
// Cancelar or Escape.
const Function kSiNoCancelar{"MSGSINOCANCELAR", [] { return MSGSINOCANCELAR(kText); }, 0};
const Function kSiNo{"MSGSINO", [] { return int(MSGSINO(kText)); }, 0};
const Function kNoSi{"MSGNOSI", [] { return int(MSGNOSI(kText)); }, 1};
const Function kReemplazar{"MSGREEMPLAZARCANCELAR", [] { return int(MSGREEMPLAZARCANCELAR(kText)); }, 0};
// The captions given become the buttons; the answer is the button's place counted from 1, and
// Escape gives 0.
const Function kDefNum{"MSGDEFNUM",
                       [] { return MSGDEFNUM(kText, {}, {"&Uno", "&Dos", "&Tres"}); }, 0};
const Function kDefLog{"MSGDEFLOG",
                       [] { return int(MSGDEFLOG(kText, {}, "&Guardar", "&Descartar")); }, 0};

struct KeyCase {
  const Function* function;
  // Both factories share this int signature, so one table can hold key presses and typed letters.
  jtest::Gesture (*make)(int);  // Key or CharKey
  int key;
  const char* key_name;
  int expected;
};

// Narrows the table's int to the char that Char expects.
jtest::Gesture CharKey(int ch) { return Char(static_cast<char>(ch)); }

// Lower and upper case letters give the same answer. A letter that matches no button, such as 'x'
// for MSGAVISO or 'a' for MSGSINOCANCELAR, leaves the dialog open.
const KeyCase kCases[] = {
    {&kAviso, Key, Qt::Key_Return, "Enter", 0},
    {&kAviso, CharKey, 'a', "a", 0},
    {&kAviso, CharKey, 'A', "A", 0},
    {&kAviso, Key, Qt::Key_Escape, "Escape", 0},
    {&kAviso, CharKey, 'x', "x", kStaysOpen},
    {&kStop, CharKey, 'a', "a", 0},
    {&kStop, Key, Qt::Key_Escape, "Escape", 0},
    {&kAlerta, Key, Qt::Key_Return, "Enter", 0},
    {&kError, Key, Qt::Key_Return, "Enter", 0},

    {&kAceptarCancelar, Key, Qt::Key_Return, "Enter", 1},
    {&kAceptarCancelar, CharKey, 'a', "a", 1},
    {&kAceptarCancelar, CharKey, 'C', "C", 0},
    {&kAceptarCancelar, Key, Qt::Key_Escape, "Escape", 0},

    {&kCancelarAceptar, Key, Qt::Key_Return, "Enter", 0},
    {&kCancelarAceptar, CharKey, 'a', "a", 1},
    {&kCancelarAceptar, CharKey, 'A', "A", 1},
    {&kCancelarAceptar, CharKey, 'c', "c", 0},
    {&kCancelarAceptar, Key, Qt::Key_Escape, "Escape", 0},

    {&kBorrar, Key, Qt::Key_Return, "Enter", 0},
    {&kBorrar, CharKey, 's', "s", 1},
    {&kBorrar, CharKey, 'S', "S", 1},
    {&kBorrar, CharKey, 'n', "n", 0},
    {&kBorrar, Key, Qt::Key_Escape, "Escape", 0},

    {&kReintentar, Key, Qt::Key_Return, "Enter", 1},
    {&kReintentar, CharKey, 'r', "r", 1},
    {&kReintentar, CharKey, 'C', "C", 0},
    {&kReintentar, Key, Qt::Key_Escape, "Escape", 0},

    {&kSiNoCancelar, Key, Qt::Key_Return, "Enter", 1},
    {&kSiNoCancelar, CharKey, 's', "s", 1},
    {&kSiNoCancelar, CharKey, 'S', "S", 1},
    {&kSiNoCancelar, CharKey, 'n', "n", 7},
    {&kSiNoCancelar, CharKey, 'N', "N", 7},
    {&kSiNoCancelar, CharKey, 'c', "c", 2},
    {&kSiNoCancelar, CharKey, 'C', "C", 2},
    {&kSiNoCancelar, Key, Qt::Key_Escape, "Escape", 2},
    {&kSiNoCancelar, CharKey, 'a', "a", kStaysOpen},

    {&kSiNo, Key, Qt::Key_Return, "Enter", 1},
    {&kSiNo, CharKey, 's', "s", 1},
    {&kSiNo, CharKey, 'N', "N", 0},
    {&kSiNo, Key, Qt::Key_Escape, "Escape", 0},

    {&kNoSi, Key, Qt::Key_Return, "Enter", 0},
    {&kNoSi, CharKey, 's', "s", 1},
    {&kNoSi, CharKey, 'S', "S", 1},
    {&kNoSi, CharKey, 'n', "n", 0},
    {&kNoSi, Key, Qt::Key_Escape, "Escape", 0},

    {&kReemplazar, Key, Qt::Key_Return, "Enter", 1},
    {&kReemplazar, CharKey, 'R', "R", 1},
    {&kReemplazar, CharKey, 'c', "c", 0},
    {&kReemplazar, Key, Qt::Key_Escape, "Escape", 0},

    {&kDefNum, Key, Qt::Key_Return, "Enter", 1},
    {&kDefNum, CharKey, 'u', "u", 1},
    {&kDefNum, CharKey, 'd', "d", 2},
    {&kDefNum, CharKey, 'T', "T", 3},
    {&kDefNum, Key, Qt::Key_Escape, "Escape", 0},

    {&kDefLog, Key, Qt::Key_Return, "Enter", 1},
    {&kDefLog, CharKey, 'g', "g", 1},
    {&kDefLog, CharKey, 'D', "D", 0},
    {&kDefLog, Key, Qt::Key_Escape, "Escape", 0},
};

// Each case gets a new MsgAnswer, so count() is 1 only if the call showed exactly one dialog. The
// focused button and the default button must be the same one, so Enter always takes the focused
// button.
TEST(QkMessages, EveryKeyGivesItsAnswer) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(std::string(c.function->name) + " + " + c.key_name);
    MsgAnswer answer(c.make(c.key));
    const int result = c.function->ask();
    ASSERT_EQ(answer.count(), 1);
    EXPECT_TRUE(answer.seen().shown);
    EXPECT_EQ(answer.seen().focus, c.function->focus);
    EXPECT_EQ(answer.seen().default_button, c.function->focus);
    if (c.expected == kStaysOpen) {
      // The result is not compared here, because the dialog was ended by the helper's -1 and not
      // by the key.
      EXPECT_FALSE(answer.seen().closed_by_answer);
    } else {
      EXPECT_TRUE(answer.seen().closed_by_answer);
      EXPECT_EQ(result, c.expected);
    }
  }
}

struct ButtonsCase {
  const Function* function;
  QStringList captions;
  QString keys;
  const char* picture;
};

// Escape closes every one of these dialogs, so it is used here only to end each call after its
// buttons have been recorded.
TEST(QkMessages, ButtonsKeysAndPictures) {
  const ButtonsCase kButtons[] = {
      {&kAviso, {"&Aceptar"}, "A", "QkInformacion"},
      {&kError, {"&Aceptar"}, "A", "QkInformacion"},
      {&kStop, {"&Aceptar"}, "A", "QkStop"},
      {&kAlerta, {"&Aceptar"}, "A", "QkAlerta"},
      {&kAceptarCancelar, {"&Aceptar", "&Cancelar"}, "AC", "QkInterrogacion"},
      {&kCancelarAceptar, {"&Aceptar", "&Cancelar"}, "AC", "QkInterrogacion"},
      {&kBorrar, {"&Si", "&No"}, "SN", "QkStop"},
      {&kReintentar, {"&Reintentar", "&Cancelar"}, "RC", "QkInterrogacion"},
      {&kSiNoCancelar, {"&Si", "&No", "&Cancelar"}, "SNC", "QkInterrogacion"},
      {&kSiNo, {"&Si", "&No"}, "SN", "QkInterrogacion"},
      {&kNoSi, {"&Si", "&No"}, "SN", "QkInterrogacion"},
      {&kReemplazar, {"&Reemplazar", "&Cancelar"}, "RC", "QkInterrogacion"},
      {&kDefNum, {"&Uno", "&Dos", "&Tres"}, "UDT", "QkInterrogacion"},
      {&kDefLog, {"&Guardar", "&Descartar"}, "GD", "QkInterrogacion"},
  };
  for (const ButtonsCase& c : kButtons) {
    SCOPED_TRACE(c.function->name);
    MsgAnswer answer(Key(Qt::Key_Escape));
    c.function->ask();
    EXPECT_EQ(answer.seen().captions, c.captions);
    EXPECT_EQ(answer.seen().keys, c.keys);
    EXPECT_EQ(answer.seen().picture, c.picture);
    // Reemplazar buttons are 100 wide; every other set is 80. All are 25 high.
    const int width = c.function == &kReemplazar ? 100 : 80;
    for (const QRect& r : answer.seen().buttons) EXPECT_EQ(r.size(), QSize(width, 25));
  }
}

TEST(QkMessages, TitleAndIconArguments) {
  {
    // Each MsgAnswer sits in its own block, so its destructor clears the hook before the next one
    // installs its own.
    MsgAnswer answer(Key(Qt::Key_Return));
    MSGSINO(kText);
    // With no title argument, the caption falls back to the application's display name.
    EXPECT_EQ(answer.seen().title, QGuiApplication::applicationDisplayName());
  }
  {
    MsgAnswer answer(Key(Qt::Key_Return));
    // The third argument picks the picture; "alerta" shows as QkAlerta.
    MSGSINO(kText, "Borrar ganadería", "alerta");
    EXPECT_EQ(answer.seen().title, "Borrar ganadería");
    EXPECT_EQ(answer.seen().picture, "QkAlerta");
  }
  {
    // MSGBORRAR always shows the stop picture.
    MsgAnswer answer(Key(Qt::Key_Return));
    MSGBORRAR(kText, "Borrar");
    EXPECT_EQ(answer.seen().title, "Borrar");
    EXPECT_EQ(answer.seen().picture, "QkStop");
  }
}

TEST(QkMessages, DialogBelongsToTheActiveWindow) {
  QMainWindow main;
  main.show();
  MsgAnswer answer(Key(Qt::Key_Return));
  // No parent is passed; the dialog must take the shown main window as its parent.
  MSGAVISO(kText);
  EXPECT_EQ(answer.seen().parent, &main);
}

}  // namespace
