// The other-code dialogs: their layout, what each answer returns, the lookups on
// their code field (farms, retired farms, technicians, and the events with Shift),
// and a catalogue that cannot be opened.
#include "catalogues/frm_lee_codigo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "catalogues/frm_lee_gan_baja.h"
#include "catalogues/frm_lee_ganaderia.h"
#include "catalogues/frm_lee_tecnico.h"
#include "lib/enter_key.h"
#include "lib/frm_a_elige.h"
#include "lib/frm_select.h"
#include "lib/frm_select_gan.h"
#include "lib/lee_codigos.h"
#include "lib/qk_buscar.h"
#include "lib/qk_msg.h"
#include "otro_codigo_fixture.h"
#include "qt/browse.h"
#include "qt/text_codec.h"

namespace {

enum Dialogo { kGanaderia, kGanBaja, kTecnico };

// Runs `body` on the dialog once it is on screen, whatever its class.
void OnShow(Dialogo which, std::function<void(TFrmLeeCodigo*)> body) {
  auto wrap = [body](TFrmLeeCodigo* f) {
    // As on a desktop: the dialog takes the activation when it opens.
    f->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(f));
    body(f);
    if (f->isVisible()) f->done(-1);  // no test may hang on an open dialog
  };
  TFrmLeeGanaderia::SetShowHook(which == kGanaderia ? wrap : std::function<void(TFrmLeeCodigo*)>());
  TFrmLeeGanBaja::SetShowHook(which == kGanBaja ? wrap : std::function<void(TFrmLeeCodigo*)>());
  TFrmLeeTecnico::SetShowHook(which == kTecnico ? wrap : std::function<void(TFrmLeeCodigo*)>());
}

QString Pregunta(Dialogo which) {
  switch (which) {
    case kGanaderia: return LEEOTRAGANADERIA(nullptr);
    case kGanBaja: return LEEOTRAGANBAJA(nullptr);
    case kTecnico: return LEEOTROTECNICO(nullptr);
  }
  return {};
}

QLineEdit* Campo(TFrmLeeCodigo* f) {
  if (auto* g = qobject_cast<TFrmLeeGanaderia*>(f)) return g->oSigla;
  if (auto* b = qobject_cast<TFrmLeeGanBaja*>(f)) return b->oSigla;
  if (auto* t = qobject_cast<TFrmLeeTecnico*>(f)) return t->oCodigo;
  return nullptr;
}

class OtroCodigo : public testing::Test {
 protected:
  // The program's Enter rule is on, as in the program: Enter in the code field is the
  // dialog's own.
  OtroCodigo() { INSTALLENTERKEYRULE(); }
  ~OtroCodigo() override {
    REMOVEENTERKEYRULE();
    OnShow(kGanaderia, {});
    TFrmLeeGanaderia::SetShowHook({});
    TFrmSelect::SetShowHook({});
    TFrmSelectGan::SetShowHook({});
    TFrmQkBuscar::SetShowHook({});
    TFrmAElige::SetShowHook({});
    TQkMsg::SetShowHook({});
  }
  ctest::Catalogos cat_;
};

TEST_F(OtroCodigo, Layout) {
  struct Case {
    Dialogo which;
    const char* title;  // UTF-8
    const char* label;
    int width;
  };
  const Case kCases[] = {
      {kGanaderia, "Otra ganadería", "Sigla ganadería:", 252},
      {kGanBaja, "Otra ganadería de baja", "Sigla ganadería:", 252},
      {kTecnico, "Otro técnico", "Código del técnico:", 272},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    bool shown = false;
    OnShow(c.which, [&](TFrmLeeCodigo* f) {
      shown = true;
      EXPECT_EQ(f->windowTitle(), QString::fromUtf8(c.title));
      EXPECT_EQ(f->size(), QSize(c.width, 116));
      EXPECT_FALSE(f->windowFlags() & Qt::WindowSystemMenuHint);
      EXPECT_EQ(f->oLabel1->text(), QString::fromUtf8(c.label));
      EXPECT_GE(f->oLabel1->width(), f->oLabel1->sizeHint().width()) << "the label is not cut";
      QLineEdit* e = Campo(f);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->text(), QString());
      EXPECT_EQ(e->maxLength(), 2);
      EXPECT_EQ(QApplication::focusWidget(), e);
      EXPECT_EQ(f->oBtnAceptar->text(), QStringLiteral("&Aceptar"));
      EXPECT_EQ(f->oBtnCancelar->text(), QStringLiteral("&Cancelar"));
      // The lookup's buttons beside the edit, inside the panel.
      XLee* lee = XLee::Of(e);
      ASSERT_NE(lee, nullptr);
      EXPECT_TRUE(lee->lSalir);
      EXPECT_EQ(lee->oAceptar, f->oBtnAceptar);
      for (QToolButton* b : {lee->oBtnF9.data(), lee->oBtnF8.data()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(QRect(QPoint(0, 0), f->oPanel->size()).contains(b->geometry()));
      }
      EXPECT_EQ(dynamic_cast<XLeeLocal*>(lee) != nullptr, c.which == kTecnico);
      // Typing gives capitals.
      QTest::keyClicks(e, "ab");
      EXPECT_EQ(e->text(), QStringLiteral("AB"));
    });
    Pregunta(c.which);
    EXPECT_TRUE(shown);
  }
}

// One use of a dialog. `keys` is what the user does in it, in order:
//   "ab" types the text; "enter", "tab", "esc", "f9", "f8", "shift+f9", "shift+f8"
//   press keys in the code field; "aceptar", "cancelar" click the buttons.
// A picker answers with `downs` Down keys and Enter, the word search with `search`
// and Enter; `picker` is the title of what opened.
struct Case {
  const char* name;
  Dialogo which;
  const char* keys;
  int downs;
  const char* search;
  const char* picker;  // UTF-8; "" when nothing opens
  const char* first;   // the code on which the picker opened
  bool open_after;     // the dialog is still open after the keys
  const char* result;
};

void Keys(TFrmLeeCodigo* f, QLineEdit* e, const QString& keys) {
  for (const QString& k : keys.split(' ', Qt::SkipEmptyParts)) {
    if (!f->isVisible()) return;
    if (k == "enter") QTest::keyClick(e, Qt::Key_Return);
    else if (k == "tab") QTest::keyClick(e, Qt::Key_Tab);
    else if (k == "esc") QTest::keyClick(e, Qt::Key_Escape);
    else if (k == "f9") QTest::keyClick(e, Qt::Key_F9);
    else if (k == "f8") QTest::keyClick(e, Qt::Key_F8);
    else if (k == "shift+f9") QTest::keyClick(e, Qt::Key_F9, Qt::ShiftModifier);
    else if (k == "shift+f8") QTest::keyClick(e, Qt::Key_F8, Qt::ShiftModifier);
    else if (k == "aceptar") QTest::mouseClick(f->oBtnAceptar, Qt::LeftButton);
    else if (k == "cancelar") QTest::mouseClick(f->oBtnCancelar, Qt::LeftButton);
    else QTest::keyClicks(e, k);
  }
}

TEST_F(OtroCodigo, AnswersAndLookups) {
  const Case kCases[] = {
      // A pick closes the whole dialog at once with that code.
      {"farm picked with F9", kGanaderia, "f9", 1, "", "Seleccionar ganadería", "AA", false, "AB"},
      {"farm found with F8", kGanaderia, "f8", 0, "cristina", "Buscar", "", false, "AC"},
      {"event with Shift+F9", kGanaderia, "shift+f9", 1, "", "Seleccionar evento", "10", false, "11"},
      {"typed code and Enter", kGanaderia, "c enter", 0, "", "", "", false, "C "},
      {"Tab to Aceptar accepts", kGanaderia, "ab tab", 0, "", "", "", false, "AB"},
      {"Aceptar clicked", kGanaderia, "ab aceptar", 0, "", "", "", false, "AB"},
      // Nothing typed: Enter, Tab and Aceptar leave the dialog open.
      {"empty Enter stays", kGanaderia, "enter", 0, "", "", "", true, "  "},
      {"empty Aceptar stays", kGanaderia, "aceptar", 0, "", "", "", true, "  "},
      {"Cancelar gives blanks", kGanaderia, "ab cancelar", 0, "", "", "", false, "  "},
      {"Escape gives blanks", kGanaderia, "ab esc", 0, "", "", "", false, "  "},
      // The retired farms: their own list and names; Shift is still the events.
      {"retired farm picked", kGanBaja, "f9", 1, "", "Seleccionar ganadería", "PA", false, "PB"},
      {"retired farm found", kGanBaja, "f8", 0, "gallego", "Buscar", "", false, "PA"},
      {"no active farm among them", kGanBaja, "f8", 0, "cristina", "Buscar", "", true, "  "},
      {"retired: event with Shift", kGanBaja, "shift+f9", 0, "", "Seleccionar evento", "10", false, "10"},
      {"retired: event search", kGanBaja, "shift+f8", 0, "feria", "Buscar", "", false, "11"},
      {"technician picked", kTecnico, "f9", 1, "", "Seleccionar técnico", "01", false, "02"},
      {"technician found", kTecnico, "f8", 0, "gomez", "Buscar", "", false, "02"},
      {"technician typed", kTecnico, "1 enter", 0, "", "", "", false, "1 "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    cat_.eventos()->GoTop();
    QString picker, first;
    auto pick = [&](TFrmSelect* f) {
      picker = f->windowTitle();
      first = xb::qt::FromAnsi(f->oDbf->FieldGet(0).str);
      for (int i = 0; i < c.downs; ++i) QTest::keyClick(f->oDBBrowse1, Qt::Key_Down);
      QTest::keyClick(f->oDBBrowse1, Qt::Key_Return);
      if (f->isVisible()) f->done(-1);
    };
    TFrmSelect::SetShowHook(pick);
    TFrmSelectGan::SetShowHook(pick);
    TFrmQkBuscar::SetShowHook([&](TFrmQkBuscar* f) {
      picker = f->windowTitle();
      f->oTexto->setText(QString::fromLatin1(c.search));
      QTest::keyClick(f->oTexto, Qt::Key_Return);
      if (f->isVisible()) QTest::keyClick(f->oTexto, Qt::Key_Escape);
      if (f->isVisible()) f->done(-1);
    });
    TQkMsg::SetShowHook([](TQkMsg* m) { m->done(1); });  // "no existen datos"
    bool open_after = false;
    OnShow(c.which, [&](TFrmLeeCodigo* f) {
      Keys(f, Campo(f), QString::fromLatin1(c.keys));
      open_after = f->isVisible();
      if (f->isVisible()) QTest::mouseClick(f->oBtnCancelar, Qt::LeftButton);
    });
    EXPECT_EQ(Pregunta(c.which), QString::fromLatin1(c.result));
    EXPECT_EQ(picker, QString::fromUtf8(c.picker));
    if (*c.first != '\0') {
      EXPECT_EQ(first, QString::fromLatin1(c.first));
    }
    EXPECT_EQ(open_after, c.open_after);
  }
}

TEST(OtroCodigoSinTablas, SaysSoAndGivesBlanks) {
  ctest::Catalogos empty(false);
  struct Case {
    Dialogo which;
    const char* message;  // UTF-8
  };
  const Case kCases[] = {{kGanaderia, "Error abriendo Ganaderías"},
                         {kGanBaja, "Error abriendo Ganaderías de baja"},
                         {kTecnico, "Error abriendo Técnicos"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.message);
    QStringList messages;
    TQkMsg::SetShowHook([&](TQkMsg* m) {
      messages << m->oTexto->text();
      m->done(1);
    });
    bool shown = false;
    OnShow(c.which, [&](TFrmLeeCodigo*) { shown = true; });
    EXPECT_EQ(Pregunta(c.which), QStringLiteral("  "));
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_FALSE(shown) << "no dialog over a catalogue that is not there";
    TQkMsg::SetShowHook({});
    OnShow(c.which, {});
  }
}

}  // namespace
