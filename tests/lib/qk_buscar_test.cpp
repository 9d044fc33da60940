// The word search and its chooser: which names the words find, what the chooser
// shows and how big it is, and what the dialog does after each answer.
#include "lib/qk_buscar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "lib/config.h"
#include "lib/frm_a_elige.h"
#include "lookup_fixture.h"
#include "msg_answer.h"
#include "qt/text_codec.h"

namespace {

using jtest::Key;
using jtest::MsgAnswer;

// What the chooser looked like and how the search dialog stood while it was open.
struct SeenChooser {
  int opened = 0;
  QString title;
  QSize client;
  QPoint pos;
  QPoint search_pos;
  bool search_hidden = false;
  QStringList codes;  // first column, top to bottom
  QStringList headers;
  QList<int> widths;
};

// One search over the farms: the text typed, then Enter; in the chooser, row
// `take` (from 1) with Enter, or Escape for 0. A dialog the search leaves open is
// then cancelled with Escape.
struct Outcome {
  int result = -1;
  QString cargo;
  bool stayed_open = false;
  QString text_after;
  bool focus_in_text = false;
  SeenChooser chooser;
  int notices = 0;
  QString notice;
  uint32_t recno_after = 0;
};

class QkBuscar : public testing::Test {
 protected:
  // Configured as the farm lookup configures it.
  void Configura(TFrmQkBuscar& f) {
    f.oDbf = farms_;
    f.bEvalField = [](xb::Dataset& d) {
      return ESPUPPER(xb::qt::FromAnsi(d.FieldGet("GANADERO").str));
    };
    f.bEvalShow = [](xb::Dataset& d) {
      return QStringList{ltest::Codigo(&d, "SIGLA"), ltest::Codigo(&d, "GANADERO")};
    };
    f.bCodigo = [](xb::Dataset& d) { return ltest::Codigo(&d, "SIGLA"); };
    f.aCab = QStringList{QStringLiteral("Sigla"), QString::fromUtf8("Ganadería")};
    f.aAnchoCab = {50, 200};
  }

  Outcome Run(const QString& text, int take) {
    Outcome out;
    TFrmAElige::SetShowHook([&](TFrmAElige* c) {
      SeenChooser& s = out.chooser;
      ++s.opened;
      s.title = c->windowTitle();
      s.client = c->size();
      s.pos = c->pos();
      s.search_pos = c->parentWidget()->pos();
      s.search_hidden = !c->parentWidget()->isVisible();
      for (int i = 0; i < c->oBrowse->rowCount(); ++i) s.codes << c->oBrowse->item(i, 0)->text();
      for (int j = 0; j < 2; ++j) {
        s.headers << c->oBrowse->horizontalHeaderItem(j)->text();
        s.widths << c->oBrowse->columnWidth(j);
      }
      if (take > 0) {
        c->oBrowse->selectRow(take - 1);
        QTest::keyClick(c->oBrowse, Qt::Key_Return);
      } else {
        QTest::keyClick(c->oBrowse, Qt::Key_Escape);
      }
      if (c->isVisible()) c->done(-1);
    });
    TFrmQkBuscar::SetShowHook([&](TFrmQkBuscar* f) {
      f->oTexto->setText(text);
      QTest::keyClick(f->oTexto, Qt::Key_Return);
      out.stayed_open = f->isVisible();
      out.text_after = f->oTexto->text();
      out.focus_in_text = f->focusWidget() == f->oTexto;
      if (f->isVisible()) QTest::keyClick(f->oTexto, Qt::Key_Escape);
      if (f->isVisible()) f->done(-1);
    });
    MsgAnswer notice(Key(Qt::Key_Return));
    TFrmQkBuscar f;
    Configura(f);
    out.result = f.exec();
    out.cargo = f.Cargo;
    out.notices = notice.count();
    out.notice = notice.seen().text_shown;
    out.recno_after = farms_->RecNo();
    TFrmQkBuscar::SetShowHook({});
    TFrmAElige::SetShowHook({});
    return out;
  }

  uint32_t RecnoOf(const char* sigla) {
    const xb::Dataset::State st = farms_->SaveState();
    uint32_t r = farms_->Seek(std::string(sigla)) ? farms_->RecNo() : 0;
    farms_->RestoreState(st);
    return r;
  }

  ltest::Catalogos cat_;
  xb::Dataset* farms_ = cat_.ganaderia();
};

TEST_F(QkBuscar, Layout) {
  TFrmQkBuscar f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Buscar"));
  EXPECT_EQ(f.size(), QSize(304, 126));
  EXPECT_FALSE(f.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(f.oTexto->width(), 244);
  EXPECT_EQ(f.oTexto->parentWidget(), f.oGrupo);
  EXPECT_EQ(f.oBtnAceptar->text(), QStringLiteral("&Aceptar"));
  EXPECT_TRUE(f.oBtnAceptar->isDefault());
  EXPECT_EQ(f.oBtnCancelar->text(), QStringLiteral("&Cancelar"));
  EXPECT_EQ(f.cTxtNoFound, QStringLiteral("No existen datos con las condiciones indicadas"));
  for (QWidget* w : {static_cast<QWidget*>(f.oGrupo), static_cast<QWidget*>(f.oBtnAceptar),
                     static_cast<QWidget*>(f.oBtnCancelar)}) {
    EXPECT_TRUE(QRect(QPoint(0, 0), f.size()).contains(w->geometry())) << "inside the client area";
  }
}

TEST_F(QkBuscar, WordsFindNames) {
  struct Case {
    const char* text;  // UTF-8, as typed
    int take;          // chooser row taken (0: Escape)
    int result;
    const char* cargo;
    const char* chooser;  // codes the chooser lists, "" when it must not open
    const char* label;    // what the chooser's title quotes
  };
  const Case kCases[] = {
      // One match closes at once, without a chooser.
      {"cristina", 0, 1, "AF", "", ""},
      // Several words in any order, each anywhere in the name.
      {"juan perez", 2, 1, "AB", "AA AB", "JUAN + PEREZ"},
      {"perez juan", 1, 1, "AA", "AA AB", "PEREZ + JUAN"},
      // Two blanks in a row are one cut, not an empty word.
      {"juan  perez", 1, 1, "AA", "AA AB", "JUAN + PEREZ"},
      {"  juan perez ", 1, 1, "AA", "AA AB", "JUAN + PEREZ"},
      // A word within a word: SANJUAN holds JUAN.
      {"juan", 3, 1, "AC", "AA AB AC", "JUAN"},
      // í in a stored name is I; typed accents fold the same way.
      {"martin", 2, 1, "AE", "AB AE", "MARTIN"},
      {"Martín", 1, 1, "AB", "AB AE", "MARTIN"},
      // ... but a stored Í stays Í: only Í finds it.
      {"iscar", 0, 2, "", "", ""},
      {"íscar", 0, 2, "", "", ""},
      {"Íscar", 0, 1, "AD", "", ""},
      {"zzz", 0, 2, "", "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    farms_->GoTop();
    const Outcome o = Run(QString::fromUtf8(c.text), c.take);
    EXPECT_EQ(o.result, c.result);
    EXPECT_EQ(o.cargo, QString::fromLatin1(c.cargo));
    const QString chooser = QString::fromLatin1(c.chooser);
    if (chooser.isEmpty()) {
      EXPECT_EQ(o.chooser.opened, 0);
    } else {
      EXPECT_EQ(o.chooser.opened, 1);
      EXPECT_EQ(o.chooser.codes.join(' '), chooser);
      EXPECT_EQ(o.chooser.title,
                QStringLiteral("Seleccionar por 'Nombre = %1'").arg(QString::fromLatin1(c.label)));
    }
    if (c.result == 1) {
      EXPECT_FALSE(o.stayed_open);
      EXPECT_EQ(o.recno_after, RecnoOf(c.cargo)) << "the dataset stays on the record taken";
      EXPECT_EQ(o.notices, 0);
    } else {
      // Nothing found: the notice, and the dialog stays open with the text.
      EXPECT_TRUE(o.stayed_open);
      EXPECT_EQ(o.text_after, QString::fromUtf8(c.text));
      EXPECT_TRUE(o.focus_in_text);
      EXPECT_EQ(o.notices, 1);
      EXPECT_EQ(o.notice, QStringLiteral("No existen datos con las condiciones indicadas"));
      EXPECT_EQ(o.recno_after, RecnoOf("AA")) << "the scan leaves the dataset where it was";
    }
  }
}

TEST_F(QkBuscar, ChooserHeightFollowsTheMatchesUpToTen) {
  struct Case {
    const char* text;
    int matches;
    int height;
  };
  const Case kCases[] = {{"juan", 3, 154}, {"coop", 12, 294}, {"martin", 2, 134}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Outcome o = Run(QString::fromLatin1(c.text), 1);
    ASSERT_EQ(o.chooser.opened, 1);
    EXPECT_EQ(o.chooser.codes.size(), c.matches);
    EXPECT_EQ(o.chooser.client, QSize(304, c.height)) << "the search dialog's width";
    EXPECT_EQ(o.chooser.pos, o.chooser.search_pos) << "at the search dialog's left and top";
    EXPECT_TRUE(o.chooser.search_hidden);
    EXPECT_EQ(o.chooser.headers, (QStringList{"Sigla", QString::fromUtf8("Ganadería")}));
    EXPECT_EQ(o.chooser.widths, (QList<int>{50, 200}));
  }
}

TEST_F(QkBuscar, CancellingTheChooserBringsTheSearchBackWithItsText) {
  farms_->Seek(std::string("C5"));
  const uint32_t before = farms_->RecNo();
  const Outcome o = Run(QStringLiteral("juan"), 0);
  EXPECT_EQ(o.chooser.opened, 1);
  EXPECT_TRUE(o.stayed_open) << "visible again for another try";
  EXPECT_EQ(o.text_after, QStringLiteral("juan"));
  EXPECT_TRUE(o.focus_in_text);
  EXPECT_EQ(o.notices, 0);
  EXPECT_EQ(o.result, TFrmQkBuscar::kCancelar) << "then Escape cancels the search";
  EXPECT_TRUE(o.cargo.isEmpty());
  EXPECT_EQ(o.recno_after, before);
}

TEST_F(QkBuscar, ASecondTryAfterACancelledChooserStillWorks) {
  // The chooser hid the dialog, which ends a modal loop: back in the event loop, the
  // dialog must still be there, modal, for the next search, and close when that one
  // finds a name.
  int chooser = 0;
  TFrmAElige::SetShowHook([&](TFrmAElige* c) {
    ++chooser;
    QTest::keyClick(c->oBrowse, Qt::Key_Escape);
  });
  bool second_open = false;
  TFrmQkBuscar::SetShowHook([&](TFrmQkBuscar* f) {
    f->oTexto->setText(QStringLiteral("juan"));
    QTest::keyClick(f->oTexto, Qt::Key_Return);
    QTimer::singleShot(0, f, [&, f] {
      second_open = f->isVisible() && f->isModal();
      f->oTexto->setText(QStringLiteral("cristina"));
      QTest::keyClick(f->oTexto, Qt::Key_Return);
    });
    QTimer::singleShot(500, f, [f] { f->done(-1); });  // no test may hang
  });
  TFrmQkBuscar f;
  Configura(f);
  EXPECT_EQ(f.exec(), TFrmQkBuscar::kAceptar);
  EXPECT_EQ(chooser, 1);
  EXPECT_TRUE(second_open);
  EXPECT_EQ(f.Cargo, QStringLiteral("AF"));
  TFrmQkBuscar::SetShowHook({});
  TFrmAElige::SetShowHook({});
}

TEST_F(QkBuscar, BlankTextCancelsWithoutAWord) {
  for (const char* text : {"", "   "}) {
    SCOPED_TRACE(text);
    const Outcome o = Run(QString::fromLatin1(text), 0);
    EXPECT_EQ(o.result, TFrmQkBuscar::kCancelar);
    EXPECT_FALSE(o.stayed_open);
    EXPECT_EQ(o.notices, 0);
    EXPECT_EQ(o.chooser.opened, 0);
  }
}

TEST(PsAElige, DefaultsDoubleClickAndEscape) {
  QDialog parent;
  parent.setFixedSize(304, 126);
  parent.move(40, 30);
  parent.show();
  const QList<QStringList> rows = {{"01", "Uno"}, {"02", "Dos"}, {"03", "Tres"}};

  struct Case {
    const char* gesture;
    int result;
  };
  const Case kCases[] = {{"double click row 2", 2}, {"escape", 0}, {"enter", 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.gesture);
    QStringList headers;
    QList<int> widths;
    bool parent_back = false;
    TFrmAElige::SetShowHook([&](TFrmAElige* f) {
      for (int j = 0; j < 2; ++j) {
        headers << f->oBrowse->horizontalHeaderItem(j)->text();
        widths << f->oBrowse->columnWidth(j);
      }
      EXPECT_EQ(f->windowTitle(), QStringLiteral("Elegir"));
      EXPECT_EQ(f->oBrowse->horizontalHeader()->height(), 18);
      EXPECT_FALSE(f->oBrowse->verticalHeader()->isVisible());
      EXPECT_EQ(f->oBrowse->selectionBehavior(), QAbstractItemView::SelectRows);
      const QString g = QString::fromLatin1(c.gesture);
      if (g.startsWith("double")) {
        const QRect cell = f->oBrowse->visualRect(f->oBrowse->model()->index(1, 1));
        // A real double click: a click, then the second press that makes it double.
        QTest::mouseClick(f->oBrowse->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f->oBrowse->viewport(), Qt::LeftButton, {}, cell.center());
      } else {
        QTest::keyClick(f->oBrowse, g == "escape" ? Qt::Key_Escape : Qt::Key_Return);
      }
      parent_back = parent.isVisible();
      if (f->isVisible()) f->done(-1);
    });
    EXPECT_EQ(PS_AELIGE(&parent, QStringLiteral("Elegir"), rows), c.result);
    EXPECT_EQ(headers, (QStringList{QString::fromUtf8("Código"), "Nombre"}));
    EXPECT_EQ(widths, (QList<int>{70, 172}));
    EXPECT_EQ(parent_back, c.result == 0) << "only a cancelled chooser shows its parent again";
    parent.show();
  }
  TFrmAElige::SetShowHook({});
}

}  // namespace
