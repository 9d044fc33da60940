// The catalogue lookups of the code fields: which picker or search each key opens,
// what a pick does to the field and the focus, and what cancelling leaves.
#include "lib/lee_codigos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "lib/enter_key.h"
#include "lib/frm_a_elige.h"
#include "lib/frm_select.h"
#include "lib/frm_select_gan.h"
#include "lib/qk_buscar.h"
#include "lookup_fixture.h"
#include "qt/browse.h"

namespace {

// An entry form in miniature: the event (farm or event code), job and technician
// fields, then a name field. Each code field notes its exit checks as the entry
// editor runs them: on leaving it, but not for its own lookup buttons.
class EntryForm : public QDialog {
 public:
  EntryForm(ltest::Catalogos& cat, bool with_accept = false) {
    setFixedSize(320, 200);
    for (int i = 0; i < 3; ++i) {
      fields[i] = new QLineEdit(this);
      fields[i]->setGeometry(100, 20 + 40 * i, 30, 20);
      fields[i]->setMaxLength(2);
      fields[i]->installEventFilter(this);
    }
    nombre = new QLineEdit(this);
    nombre->setGeometry(100, 140, 150, 20);
    aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setGeometry(220, 170, 80, 25);
    connect(aceptar, &QPushButton::clicked, this, [this] { ++accepted; });
    QAbstractButton* a = with_accept ? aceptar : nullptr;
    lee[0] = LEEGANADERIA(fields[0], this, cat.ganaderia(), a);
    lee[1] = LEETRABAJO(fields[1], this, cat.trabajo(), a);
    lee[2] = LEETECNICO(fields[2], this, cat.tecnico(), a);
  }

  bool eventFilter(QObject* o, QEvent* e) override {
    for (QLineEdit* f : fields) {
      if (o == f && e->type() == QEvent::FocusOut && DEJACAMPO(f, static_cast<QFocusEvent*>(e))) {
        checked << f->text();
      }
    }
    return QDialog::eventFilter(o, e);
  }

  void ShowActive() {
    show();
    activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(this));
  }

  QLineEdit* fields[3] = {};
  QLineEdit* nombre = nullptr;
  QPushButton* aceptar = nullptr;
  XLee* lee[3] = {};
  QStringList checked;
  int accepted = 0;
};

// What opened and how it was answered. For the pickers the gesture is a number of
// Down keys in the grid, then Enter; a negative -n is n - 1 Down keys, then Escape.
// For the word search, a text and Enter (or Escape when empty); when several names
// match, row `downs` of the chooser.
struct Seen {
  QString dialog;  // "select", "select_gan" or "buscar"
  QString title;
  QStringList headers;
  QList<int> widths;
};

class Answer {
 public:
  Answer(int downs, QString text) {
    TFrmSelect::SetShowHook([this, downs](TFrmSelect* f) { Pick("select", f, downs); });
    TFrmSelectGan::SetShowHook([this, downs](TFrmSelectGan* f) { Pick("select_gan", f, downs); });
    TFrmQkBuscar::SetShowHook([this, text](TFrmQkBuscar* f) {
      seen.push_back({"buscar", f->windowTitle(), f->aCab, f->aAnchoCab});
      if (text.isEmpty()) {
        QTest::keyClick(f->oTexto, Qt::Key_Escape);
      } else {
        f->oTexto->setText(text);
        QTest::keyClick(f->oTexto, Qt::Key_Return);
      }
      if (f->isVisible()) f->done(-1);
    });
    // The search's chooser: row `downs` (from 1) with Enter, or Escape for 0.
    TFrmAElige::SetShowHook([downs](TFrmAElige* f) {
      if (downs > 0) {
        f->oBrowse->selectRow(downs - 1);
        QTest::keyClick(f->oBrowse, Qt::Key_Return);
      } else {
        QTest::keyClick(f->oBrowse, Qt::Key_Escape);
      }
      if (f->isVisible()) f->done(-1);
    });
  }
  ~Answer() {
    TFrmSelect::SetShowHook({});
    TFrmSelectGan::SetShowHook({});
    TFrmQkBuscar::SetShowHook({});
    TFrmAElige::SetShowHook({});
  }
  std::vector<Seen> seen;

 private:
  void Pick(const char* kind, TFrmSelect* f, int downs) {
    seen.push_back({kind, f->windowTitle(), {}, {}});
    if (downs < 0) {
      for (int i = 0; i < -downs - 1; ++i) QTest::keyClick(f->oDBBrowse1, Qt::Key_Down);
      QTest::keyClick(f->oDBBrowse1, Qt::Key_Escape);
    } else {
      for (int i = 0; i < downs; ++i) QTest::keyClick(f->oDBBrowse1, Qt::Key_Down);
      QTest::keyClick(f->oDBBrowse1, Qt::Key_Return);
    }
    if (f->isVisible()) f->done(-1);
  }
};

// The focus, once the platform has given the form its activation back.
QWidget* FocusAfterPick() {
  QTest::qWait(20);
  return QApplication::focusWidget();
}

class LeeCodigos : public testing::Test {
 protected:
  // With the program's Enter rule, as the forms run: Enter in the pickers and the
  // search must still reach their default button once.
  LeeCodigos() {
    SETEVENTOSLEE([this] { return cat_.evento(); });
    INSTALLENTERKEYRULE();
  }
  ~LeeCodigos() override {
    REMOVEENTERKEYRULE();
    SETEVENTOSLEE({});
  }

  // Every catalogue on its first record, every field "ZZ", the focus in `field`.
  void Reset(EntryForm& form, QLineEdit* field) {
    for (xb::Dataset* d : {cat_.ganaderia(), cat_.evento(), cat_.trabajo(), cat_.tecnico()}) {
      d->GoTop();
    }
    for (QLineEdit* f : form.fields) f->setText(QStringLiteral("ZZ"));
    field->setFocus();
    form.checked.clear();
    form.accepted = 0;
  }

  ltest::Catalogos cat_;
};

TEST_F(LeeCodigos, KeysOpenTheirPickerAndThePickMovesOn) {
  const QString kCodigoNombre[] = {QString::fromUtf8("Cód."), QStringLiteral("Nombre")};
  struct Case {
    int field;  // 0 event, 1 job, 2 technician
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* dialog;
    const char* title;  // UTF-8
    int downs;
    const char* text;
    const char* code;
    bool farm_headers;
  };
  const Case kCases[] = {
      {0, Qt::Key_F9, Qt::NoModifier, "select_gan", "Seleccionar ganadería", 1, "", "AB", false},
      {0, Qt::Key_F9, Qt::ShiftModifier, "select", "Seleccionar evento", 2, "", "12", false},
      {0, Qt::Key_F8, Qt::NoModifier, "buscar", "Buscar", 0, "cristina", "AF", true},
      // Through the chooser, which hides the search while it is open.
      {0, Qt::Key_F8, Qt::NoModifier, "buscar", "Buscar", 2, "juan", "AB", true},
      {0, Qt::Key_F8, Qt::ShiftModifier, "buscar", "Buscar", 0, "feria", "12", false},
      {1, Qt::Key_F9, Qt::NoModifier, "select", "Seleccionar trabajo", 2, "", "03", false},
      {1, Qt::Key_F8, Qt::NoModifier, "buscar", "Buscar", 0, "ecog", "02", false},
      {2, Qt::Key_F9, Qt::NoModifier, "select", "Seleccionar técnico", 1, "", "02", false},
      {2, Qt::Key_F8, Qt::NoModifier, "buscar", "Buscar", 0, "gomez", "02", false},
      // Shift does nothing special outside the farm lookup.
      {1, Qt::Key_F9, Qt::ShiftModifier, "select", "Seleccionar trabajo", 0, "", "01", false},
  };
  EntryForm form(cat_);
  form.ShowActive();
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.title) + " / " + c.text + " / " +
                 QKeySequence(c.key | c.modifiers).toString().toStdString());
    QLineEdit* field = form.fields[c.field];
    Reset(form, field);
    Answer answer(c.downs, QString::fromLatin1(c.text));
    QTest::keyClick(field, c.key, c.modifiers);
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(answer.seen[0].dialog, QString::fromLatin1(c.dialog));
    EXPECT_EQ(answer.seen[0].title, QString::fromUtf8(c.title));
    if (answer.seen[0].dialog == "buscar") {
      const QStringList headers =
          c.farm_headers ? QStringList{"Sigla", QString::fromUtf8("Ganadería")}
                         : QStringList{kCodigoNombre[0], kCodigoNombre[1]};
      EXPECT_EQ(answer.seen[0].headers, headers);
      EXPECT_EQ(answer.seen[0].widths, (QList<int>{50, 200}));
    }
    EXPECT_EQ(field->text(), QString::fromLatin1(c.code));
    QWidget* next = c.field < 2 ? form.fields[c.field + 1] : form.nombre;
    EXPECT_EQ(FocusAfterPick(), next) << "the focus moves on";
    EXPECT_EQ(form.checked, QStringList{QString::fromLatin1(c.code)}) << "the exit check ran";
    EXPECT_EQ(form.accepted, 0);
  }
}

TEST_F(LeeCodigos, CancellingLeavesTheTextAndTheFocus) {
  struct Case {
    int field;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case kCases[] = {{0, Qt::Key_F9, Qt::NoModifier}, {0, Qt::Key_F9, Qt::ShiftModifier},
                         {0, Qt::Key_F8, Qt::NoModifier}, {1, Qt::Key_F9, Qt::NoModifier},
                         {2, Qt::Key_F8, Qt::NoModifier}};
  EntryForm form(cat_);
  form.ShowActive();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.field);
    QLineEdit* field = form.fields[c.field];
    Reset(form, field);
    // Before cancelling, the user moves in the list: the text must not follow.
    Answer answer(-3, QString());
    QTest::keyClick(field, c.key, c.modifiers);
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(field->text(), QStringLiteral("ZZ"));
    EXPECT_EQ(FocusAfterPick(), field);
    EXPECT_TRUE(form.checked.isEmpty());
  }
}

TEST_F(LeeCodigos, ClickingAButtonIsNotLeavingTheField) {
  EntryForm form(cat_);
  form.ShowActive();
  XLee* lee = form.lee[0];
  ASSERT_NE(lee->oBtnF9, nullptr);
  ASSERT_NE(lee->oBtnF8, nullptr);
  EXPECT_EQ(lee->oBtnF9->geometry(), QRect(130, 20, 20, 20));
  EXPECT_EQ(lee->oBtnF8->geometry(), QRect(150, 20, 20, 20));
  EXPECT_FALSE(lee->oBtnF9->icon().isNull());

  struct Case {
    QToolButton* button;
    Qt::KeyboardModifiers modifiers;
    const char* title;
  };
  const Case kCases[] = {
      {lee->oBtnF9, Qt::NoModifier, "Seleccionar ganadería"},
      {lee->oBtnF9, Qt::ShiftModifier, "Seleccionar evento"},
      {lee->oBtnF8, Qt::NoModifier, "Buscar"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.title);
    Reset(form, form.fields[0]);
    Answer answer(-1, QString());
    QTest::mouseClick(c.button, Qt::LeftButton, c.modifiers);
    ASSERT_EQ(answer.seen.size(), 1u);
    EXPECT_EQ(answer.seen[0].title, QString::fromUtf8(c.title));
    EXPECT_EQ(FocusAfterPick(), form.fields[0]);
    EXPECT_TRUE(form.checked.isEmpty()) << "no exit check for the field's own button";
  }

  // A pick through the button lands in the field as through the key.
  Reset(form, form.fields[0]);
  Answer answer(2, QString());
  QTest::mouseClick(lee->oBtnF9, Qt::LeftButton);
  EXPECT_EQ(form.fields[0]->text(), QStringLiteral("AC"));
  EXPECT_EQ(FocusAfterPick(), form.fields[1]);
  EXPECT_EQ(form.checked, QStringList{"AC"});
}

TEST_F(LeeCodigos, WithoutTheDayViewsEventsShiftDoesNothing) {
  SETEVENTOSLEE({});
  EntryForm form(cat_);
  form.ShowActive();
  Reset(form, form.fields[0]);
  Answer answer(0, QStringLiteral("feria"));
  QTest::keyClick(form.fields[0], Qt::Key_F9, Qt::ShiftModifier);
  QTest::keyClick(form.fields[0], Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_TRUE(answer.seen.empty());
  EXPECT_EQ(form.fields[0]->text(), QStringLiteral("ZZ"));
  EXPECT_EQ(QApplication::focusWidget(), form.fields[0]);
}

TEST_F(LeeCodigos, WithAnAcceptButtonAPickAcceptsTheForm) {
  EntryForm form(cat_, true);
  form.ShowActive();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(form.lee[i]->lSalir);
    Reset(form, form.fields[i]);
    Answer answer(1, QString());
    QTest::keyClick(form.fields[i], Qt::Key_F9);
    EXPECT_NE(form.fields[i]->text(), QStringLiteral("ZZ"));
    EXPECT_EQ(form.accepted, 1);
  }
}

TEST_F(LeeCodigos, EachFieldHasOneLookupOfItsKind) {
  EntryForm form(cat_);
  EXPECT_NE(dynamic_cast<TLeeGanaderia*>(XLee::Of(form.fields[0])), nullptr);
  EXPECT_NE(dynamic_cast<TLeeTrabajo*>(XLee::Of(form.fields[1])), nullptr);
  EXPECT_NE(dynamic_cast<XLeeLocal*>(XLee::Of(form.fields[2])), nullptr);
  // Attaching again replaces the lookup, buttons and all.
  QPointer<QToolButton> old = form.lee[1]->oBtnF9;
  XLee* again = LEETRABAJO(form.fields[1], &form, cat_.trabajo());
  EXPECT_EQ(XLee::Of(form.fields[1]), again);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(form.findChildren<XLee*>().size(), 3);
  EXPECT_EQ(LEETECNICO(nullptr, &form, cat_.tecnico()), nullptr);
}

}  // namespace
