// The notes editor: its window, the enabling of its menus and buttons, keeping the
// text and the closing question, find and replace, the note of an entry in the notes
// store (a first note, a long one in two pieces, emptied, a write the entry refuses,
// an entry deleted with its note), the common note's file, and two seats editing the
// notes of two entries at once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "data/jornel_borra.h"
#include "data/notes_store.h"
#include "dataset/reduse.h"
#include "diary/frm_jornel.h"
#include "diary/frm_notas.h"
#include "diary_fixture.h"
#include "engine/dbf_table.h"
#include "lib/data_messages.h"
#include "lib/prn_canvas.h"
#include "lib/qk_buscar_texto.h"
#include "lib/qk_prn.h"
#include "screens.h"
#include "qt/browse.h"
#include "seat.h"

namespace {

using namespace dtest;
namespace fs = std::filesystem;

// Runs the gesture in every notes window opened during the object's life; a window
// the gesture leaves open is closed without keeping anything, so no test can hang.
class EnNotas {
 public:
  explicit EnNotas(std::function<void(TFrmNotas*)> gesture) : gesture_(std::move(gesture)) {
    TFrmNotas::SetShowHook([this](TFrmNotas* f) {
      ++opened;
      captions << f->windowTitle();
      owner = f->parentWidget();
      if (gesture_) gesture_(f);
      if (f->isVisible()) {
        stayed_open = true;
        f->oNota->document()->clearUndoRedoStacks();
        f->close();
      }
    });
  }
  ~EnNotas() { TFrmNotas::SetShowHook({}); }
  int opened = 0;
  bool stayed_open = false;
  QStringList captions;
  QWidget* owner = nullptr;

 private:
  std::function<void(TFrmNotas*)> gesture_;
};

// Types as the user does, at the cursor.
void Teclea(TFrmNotas* f, const QString& texto) { QTest::keyClicks(f->oNota, texto); }

// The pieces of a note in the store, in record order: (piece number, slice).
std::vector<std::pair<int, std::string>> Piezas(const std::string& key) {
  std::vector<std::pair<int, std::string>> out;
  std::unique_ptr<xb::DbfTable> t;
  EXPECT_TRUE(xb::DbfTable::Open("Notas.dat", xb::OpenMode::kShared, true, &t).ok());
  if (!t) return out;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    std::string rec;
    EXPECT_TRUE(t->ReadRecord(r, &rec).ok());
    if (rec.substr(1, 4) == key) out.push_back({static_cast<unsigned char>(rec[5]), rec.substr(6)});
  }
  return out;
}

std::string Clave(uint32_t recno) {
  std::string key = Campo("Jornel.dat", recno, "NOTAS");
  key.resize(4, ' ');
  return key;
}

std::string Nota(uint32_t recno) {
  auto dbt = TDbt::Abre("Notas.dat", "Notas.ind");
  return dbt->Lee(Clave(recno));
}

TEST(FrmNotas, WindowMenusToolbarAndCaption) {
  Diario d(QDate(2024, 3, 2));
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  QStringList menus, items, tips, popup;
  QSize size;
  EnNotas e([&](TFrmNotas* f) {
    size = f->size();
    for (QAction* m : f->oMenu1->actions()) {
      menus << m->text();
      for (QAction* a : m->menu()->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text() + "|" + a->statusTip());
      }
    }
    for (QAction* a : f->oToolBar->actions()) tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
    for (QAction* a : f->oPopupMenu1->actions()) popup << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_FALSE(f->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(f->minimumSize(), QSize(300, 200));
    EXPECT_EQ(f->oPanel1->height(), 5);
    EXPECT_EQ(f->oNota->frameShape(), QFrame::NoFrame);
  });
  p->MnuNotas();
  EXPECT_EQ(e.opened, 1);
  EXPECT_EQ(e.captions, QStringList{"Notas 02/03/24  10:00"});
  EXPECT_EQ(e.owner, p.page->window());
  EXPECT_EQ(size, QSize(452, 246));
  EXPECT_EQ(menus, (QStringList{"Archivo", "&Editar", "&Buscar"}));
  EXPECT_EQ(items, (QStringList{
                       "&Guardar|", "-", "&Imprimir|", "-", "&Salir|",
                       QString::fromUtf8("&Deshacer|Invierte la última acción"), "-",
                       QString::fromUtf8("C&ortar|Corta la selección y la pone en el Portapapeles"),
                       QString::fromUtf8("&Copiar|Copia la selección en el Portapapeles"),
                       "&Pegar|Inserta el contenido del Portapapeles",
                       QString::fromUtf8("&Eliminar|Borra la selección sin ponerla en el Portapapeles"),
                       "-", "Seleccionar &todo|Selecciona todo el texto",
                       "&Buscar...|Busca el texto especificado", "&Reemplazar|"}));
  EXPECT_EQ(tips, (QStringList{"Guardar", "-", "Cortar", "Copiar", "Pegar", "-", "Deshacer", "-",
                               "Salir actualizando"}));
  EXPECT_EQ(popup, (QStringList{"&Deshacer", "-", "&Cortar", "C&opiar", "&Pegar", "&Eliminar", "-",
                                "&Seleccionar todo"}));
  // Nothing changed: nothing written.
  EXPECT_EQ(Clave(kSabado2), "    ");
  EXPECT_EQ(Registros("Notas.dat"), 0u);
}

// Menu items with a test are enabled only while it holds; the toolbar follows every
// change of the text.
TEST(FrmNotas, EnablingFollowsTheText) {
  TFrmNotas f;
  f.show();
  auto enabled = [&f](const char* menu, const char* item) {
    for (QAction* m : f.oMenu1->actions()) {
      if (m->text() != QString::fromUtf8(menu)) continue;
      emit m->menu()->aboutToShow();
      for (QAction* a : m->menu()->actions()) {
        if (a->text() == QString::fromUtf8(item)) return a->isEnabled();
      }
    }
    ADD_FAILURE() << menu << "/" << item;
    return false;
  };
  // Empty text: nothing to print, find, replace, keep or undo.
  EXPECT_FALSE(enabled("Archivo", "&Imprimir"));
  EXPECT_FALSE(enabled("&Buscar", "&Buscar..."));
  EXPECT_FALSE(enabled("&Buscar", "&Reemplazar"));
  EXPECT_FALSE(enabled("Archivo", "&Guardar"));
  EXPECT_FALSE(f.oSave->isEnabled());
  EXPECT_FALSE(f.oUndo->isEnabled());
  EXPECT_FALSE(f.oCut->isEnabled());
  EXPECT_TRUE(enabled("Archivo", "&Salir"));
  EXPECT_TRUE(enabled("&Editar", "Seleccionar &todo"));

  f.SetTexto(QStringLiteral("hola"));
  // A text put in by the caller is nothing to keep.
  EXPECT_FALSE(f.oSave->isEnabled());
  EXPECT_TRUE(enabled("&Buscar", "&Buscar..."));
  Teclea(&f, QStringLiteral("xy"));
  EXPECT_TRUE(f.oSave->isEnabled());
  EXPECT_TRUE(f.oUndo->isEnabled());
  EXPECT_TRUE(enabled("Archivo", "&Guardar"));
  EXPECT_TRUE(enabled("Archivo", "&Imprimir"));
  EXPECT_FALSE(f.oCopy->isEnabled());
  f.MnuSelectAll();
  EXPECT_TRUE(f.oCopy->isEnabled());
  EXPECT_TRUE(f.oCut->isEnabled());
  EXPECT_TRUE(enabled("&Editar", "&Eliminar"));
  f.MnuGrabar();
  EXPECT_TRUE(f.lHayCambio);
  EXPECT_EQ(f.cTexto, QStringLiteral("xyhola"));
  EXPECT_FALSE(f.oSave->isEnabled());
  EXPECT_FALSE(f.oUndo->isEnabled());
  EXPECT_FALSE(enabled("&Editar", "&Deshacer"));
  f.oNota->document()->clearUndoRedoStacks();
}

// The closing question: "&Si" keeps the text, "&No" drops what came after the last
// keep, "&Cancelar" leaves the window open; no changes, no question.
TEST(FrmNotas, ClosingQuestion) {
  struct Case {
    const char* answer;
    bool keep_first;   // "Guardar" after the first words
    bool expect_kept;
    const char* expect_text;
  };
  const Case cases[] = {
      {"&Si", false, true, "uno dos"},
      {"&No", false, false, ""},
      {"&No", true, true, "uno"},
      {"&Si", true, true, "uno dos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.keep_first ? " after Guardar" : ""));
    Respuestas r(QString::fromUtf8(c.answer));
    TFrmNotas f;
    bool closed = false;
    TFrmNotas::SetShowHook([&](TFrmNotas* w) {
      Teclea(w, QStringLiteral("uno"));
      if (c.keep_first) w->MnuGrabar();
      Teclea(w, QStringLiteral(" dos"));
      QTest::keyClick(w->oNota, Qt::Key_Escape);
      closed = !w->isVisible();
    });
    f.exec();
    TFrmNotas::SetShowHook({});
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8("¿Desea guardar los cambios realizados en el texto?")});
    EXPECT_EQ(f.lHayCambio, c.expect_kept);
    EXPECT_EQ(f.cTexto, QString::fromUtf8(c.expect_text));
  }
  // "&Cancelar" keeps the window; F9 asks again; no changes closes without a word.
  Respuestas cancel(QStringLiteral("&Cancelar"));
  TFrmNotas f;
  int visible_after_cancel = -1;
  TFrmNotas::SetShowHook([&](TFrmNotas* w) {
    Teclea(w, QStringLiteral("x"));
    w->MnuSalir();
    visible_after_cancel = w->isVisible();
    w->MnuDeshacer();
    QTest::keyClick(w->oNota, Qt::Key_F9);
  });
  f.exec();
  TFrmNotas::SetShowHook({});
  EXPECT_EQ(visible_after_cancel, 1);
  EXPECT_EQ(cancel.texts().size(), 1);
  EXPECT_FALSE(f.lHayCambio);
}

TEST(FrmNotas, FindAndReplace) {
  Respuestas r;
  TFrmNotas f;
  f.show();
  f.SetTexto(QStringLiteral("oveja Oveja ovejas\nla oveja"));
  f.oNota->moveCursor(QTextCursor::Start);
  f.MnuBuscar();
  auto* buscar = qobject_cast<TQkBuscarTexto*>(f.oBuscarTexto);
  ASSERT_NE(buscar, nullptr);
  buscar->oBuscar->setText(QStringLiteral("oveja"));
  buscar->oPalabras->setChecked(true);
  buscar->oMayusculas->setChecked(true);
  std::vector<int> found;
  while (buscar->BuscarSiguiente()) found.push_back(f.oNota->textCursor().selectionStart());
  EXPECT_EQ(found, (std::vector<int>{0, 22}));
  EXPECT_EQ(r.texts(), QStringList{QString::fromUtf8("No se encuentra \"oveja\"")});

  f.MnuReemplazar();
  auto* reemplazar = qobject_cast<TQkBuscarTexto*>(f.oBuscarTexto);
  ASSERT_NE(reemplazar, nullptr);
  ASSERT_NE(reemplazar->oReemplazar, nullptr);
  reemplazar->oBuscar->setText(QStringLiteral("oveja"));
  reemplazar->oReemplazar->setText(QStringLiteral("cabra"));
  EXPECT_EQ(reemplazar->ReemplazarTodo(), 4);
  EXPECT_EQ(f.oNota->toPlainText(), QStringLiteral("cabra cabra cabras\nla cabra"));
  // One step of the undo history.
  EXPECT_TRUE(f.oSave->isEnabled());
  f.MnuDeshacer();
  EXPECT_EQ(f.oNota->toPlainText(), QStringLiteral("oveja Oveja ovejas\nla oveja"));
  f.oNota->document()->clearUndoRedoStacks();
  f.oNota->moveCursor(QTextCursor::Start);
  reemplazar->oMayusculas->setChecked(true);
  EXPECT_TRUE(reemplazar->Reemplazar());  // finds the first
  EXPECT_TRUE(reemplazar->Reemplazar());  // replaces it, finds the next
  EXPECT_EQ(f.oNota->toPlainText(), QStringLiteral("cabra Oveja ovejas\nla oveja"));
  f.oNota->document()->clearUndoRedoStacks();
}

// A first note gets a new key, which the entry receives; the day view marks it.
// A note of 1,000 characters takes two pieces; emptying a note frees them and the
// entry's key goes blank.
TEST(FrmNotas, AnEntrysNoteInTheStore) {
  Diario d(QDate(2024, 3, 2));
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  // The fixture's entry 5 names note 1 without the store holding it: now it does.
  DaNota(kJueves7, 1, "nota de la entrada 5");
  Respuestas r;

  QString largo;
  for (int i = 0; largo.size() < 1000; ++i) largo += QStringLiteral("palabra%1 ").arg(i % 10);
  largo.truncate(998);
  largo += QStringLiteral("\nz");  // 1,000 characters in the box, 1,001 stored
  {
    EnNotas e([&](TFrmNotas* f) {
      EXPECT_TRUE(f->oNota->toPlainText().isEmpty());
      f->oNota->insertPlainText(largo);
      f->MnuGrabar();
      f->MnuSalir();
    });
    p->MnuNotas();
    EXPECT_FALSE(e.stayed_open);
  }
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  EXPECT_EQ(Clave(kSabado2), VALTOSTR(2));
  const auto piezas = Piezas(VALTOSTR(2));
  ASSERT_EQ(piezas.size(), 2u);
  EXPECT_EQ(piezas[0].first, 1);
  EXPECT_EQ(piezas[1].first, 2);
  const std::string guardado = NOTAAGUARDAR(largo);
  EXPECT_EQ(guardado.size(), 1001u);
  EXPECT_EQ(guardado.substr(998, 2), "\r\n");
  EXPECT_EQ(piezas[0].second, guardado.substr(0, 512));
  EXPECT_EQ(Nota(kSabado2), guardado);
  EXPECT_EQ(p->oBrowse->CellInfo(p->oBrowse->CurrentRow(), TFrmJornel::kColNotas).image, TFrmJornel::kImgNota);

  // Opened again it shows the text with the box's own line breaks; emptied and kept,
  // the pieces go free and the mark goes.
  {
    EnNotas e([&](TFrmNotas* f) {
      EXPECT_EQ(f->oNota->toPlainText(), largo);
      f->MnuSelectAll();
      f->MnuDel();
      f->MnuGrabar();
      f->MnuSalir();
    });
    p->MnuNotas();
  }
  EXPECT_EQ(Clave(kSabado2), "    ");
  EXPECT_TRUE(Piezas(VALTOSTR(2)).empty());
  EXPECT_EQ(Piezas("    ").size(), 2u);
  EXPECT_EQ(p->oBrowse->CellInfo(p->oBrowse->CurrentRow(), TFrmJornel::kColNotas).image, 0);
  // The other note is untouched.
  EXPECT_EQ(Nota(kJueves7), "nota de la entrada 5");
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
}

// "Guardar", more typing, then "&No" on closing: the text as it was at "Guardar" is
// what the entry's note holds.
TEST(FrmNotas, GuardarThenNoStoresTheKeptText) {
  Diario d(QDate(2024, 3, 11));
  auto p = d.Abre();
  Ve(p.page, kLunes11);
  Respuestas no(QStringLiteral("&No"));
  EnNotas e([](TFrmNotas* f) {
    Teclea(f, QStringLiteral("uno"));
    f->MnuGrabar();
    Teclea(f, QStringLiteral(" dos"));
    f->MnuSalir();
  });
  p->MnuNotas();
  EXPECT_EQ(no.texts().size(), 1);
  EXPECT_EQ(Nota(kLunes11), "uno");
  EXPECT_EQ(Piezas(Clave(kLunes11)).size(), 1u);
}

// The entry cannot be written (another seat holds its record past the time-out): the
// note just stored is freed again, so no note is left that no entry points to.
TEST(FrmNotas, ANoteWhoseEntryCannotBeWrittenIsFreedAgain) {
  Diario d(QDate(2024, 3, 2));
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  p->oCdxDataSource1.lock_policy.timeout = std::chrono::milliseconds(300);
  p->oCdxDataSource1.lock_policy.interval = std::chrono::milliseconds(100);
  INSTALLDATAMESSAGES();
  Respuestas r;
  std::unique_ptr<xb::DbfTable> other;
  ASSERT_TRUE(xb::DbfTable::Open("Jornel.dat", xb::OpenMode::kShared, false, &other).ok());
  ASSERT_TRUE(other->LockRecord(kSabado2).ok());
  EnNotas e([&](TFrmNotas* f) {
    Teclea(f, QStringLiteral("llamar antes de ir"));
    f->MnuGrabar();
    f->MnuSalir();
  });
  p->MnuNotas();
  other->UnlockRecord(kSabado2);
  xb::SetDataReporter({});
  xb::SetReduseQuestion({});
  ASSERT_EQ(r.texts().size(), 1);
  EXPECT_TRUE(r.texts().front().contains(QString::fromUtf8("bloqueado por otro usuario")))
      << r.texts().front().toStdString();
  EXPECT_EQ(Clave(kSabado2), "    ");
  // The piece written is free again: its number is taken by nobody.
  EXPECT_TRUE(Piezas(VALTOSTR(1)).empty());
  EXPECT_EQ(Piezas("    ").size(), 1u);
}

// Deleting an entry frees its note: from the day view's "Baja" and through BORRAJORNEL,
// which every deletion of an entry goes through.
TEST(FrmNotas, DeletingAnEntryFreesItsNote) {
  Diario d(QDate(2024, 3, 7));
  auto p = d.Abre();
  DaNota(kJueves7, 1, "nota que se va con la entrada");
  DaNota(kLunes18, 7, std::string(600, 'x'));
  ASSERT_EQ(Piezas(VALTOSTR(7)).size(), 2u);
  Ve(p.page, kJueves7);
  p->oDbfJornel->Refresh();
  {
    Respuestas si(QStringLiteral("&Si"));
    p->MnuBaja();
    EXPECT_EQ(si.texts().size(), 1);
  }
  EXPECT_TRUE(Borrado("Jornel.dat", kJueves7));
  EXPECT_TRUE(Piezas(VALTOSTR(1)).empty());

  xb::DataSource src;
  xb::Dataset ds(&src);
  ds.table = "Jornel.dat";
  ds.on_open = [](xb::Dataset& t) { return t.AddIndex("Jornel.ind"); };
  ASSERT_TRUE(ds.Open());
  ds.GoTo(kLunes18);
  EXPECT_TRUE(BORRAJORNEL(&ds));
  EXPECT_TRUE(Piezas(VALTOSTR(7)).empty());
  EXPECT_EQ(Piezas("    ").size(), 3u);
  // An entry without a note leaves the store alone.
  ds.GoTo(kSabado2);
  EXPECT_TRUE(BORRAJORNEL(&ds));
  EXPECT_EQ(Registros("Notas.dat"), 3u);
}

// "TrabajosPendientes.Txt": the text with line breaks as carriage return and line
// feed, then one byte 1A; read back without it; a missing file is an empty text.
TEST(FrmNotas, TheCommonNote) {
  Diario d(QDate(2024, 3, 2), false, false);
  {
    EnNotas e([](TFrmNotas* f) {
      EXPECT_TRUE(f->oNota->toPlainText().isEmpty());
      // Letters outside ASCII come as the keyboard's input method gives them: text.
      f->oNota->insertPlainText(QString::fromUtf8("Esquilar en Peñafiel"));
      QTest::keyClick(f->oNota, Qt::Key_Return);
      Teclea(f, QStringLiteral("Vacunas"));
      f->MnuSalir();  // "&Si" to the question keeps the text
    });
    Respuestas si(QStringLiteral("&Si"));
    EXPECT_TRUE(NOTASCOMUNES(nullptr));
    EXPECT_EQ(e.captions, QStringList{"Trabajos pendientes"});
  }
  std::ifstream in(d.File("TrabajosPendientes.Txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "Esquilar en Pe\xF1" "afiel\r\nVacunas\x1A");
  EXPECT_EQ(LEEPENDIENTES(), QString::fromUtf8("Esquilar en Peñafiel\nVacunas"));

  // Opened again: the text without its end byte; closing unchanged writes nothing.
  fs::remove(d.File("TrabajosPendientes.Txt"));
  {
    std::ofstream out(d.File("trabajospendientes.txt"), std::ios::binary);
    out << "uno\r\ndos\x1A";
  }
  QString shown;
  {
    Respuestas r;
    EnNotas e([&](TFrmNotas* f) { shown = f->oNota->toPlainText(); });
    EXPECT_FALSE(NOTASCOMUNES(nullptr));
    EXPECT_TRUE(r.texts().isEmpty());
  }
  EXPECT_EQ(shown, QStringLiteral("uno\ndos"));
  EXPECT_FALSE(fs::exists(d.File("TrabajosPendientes.Txt")));
}

// Closed with "&Si" to the question, the entry's note or the common note gives the
// activation back to the window that opened it: the next arrow key or F12 goes to the
// day view, not nowhere.
TEST(FrmNotas, ClosingWithSiGivesTheActivationBackToTheDayView) {
  Diario d(QDate(2024, 3, 2));
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  QWidget* host = p.pages.get();
  struct Caso {
    const char* name;
    Qt::Key close;  // the key that closes the notes
    std::function<void()> open;
  };
  const Caso casos[] = {
      {"an entry's note, Escape", Qt::Key_Escape, [&] { p->MnuNotas(); }},
      {"the common note, F9", Qt::Key_F9, [&] { NOTASCOMUNES(host); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.name);
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host));
    {
      Respuestas si(QStringLiteral("&Si"));
      EnNotas e([&](TFrmNotas* f) {
        Teclea(f, QStringLiteral("pasar a las 9"));
        QTest::keyClick(f->oNota, c.close);
      });
      c.open();
      EXPECT_FALSE(e.stayed_open);
      EXPECT_EQ(si.texts().size(), 1);
    }
    // The platform activates a moment later, as the user's next key would find it.
    EXPECT_TRUE(QTest::qWaitFor([host] { return QApplication::activeWindow() == host; }))
        << "active: " << (QApplication::activeWindow() ? "another window" : "none");
  }
  EXPECT_EQ(LEEPENDIENTES(), QStringLiteral("pasar a las 9"));
}

// Another seat: opens the day view in the folder given and writes the note of the
// entry given with the real editor.
JTEST_SEAT(escribe_nota) {
  if (args.size() < 3) return 2;
  Asiento asiento(args);
  TFrmJornel* page = asiento.page;
  Respuestas r;
  EnNotas e([&](TFrmNotas* f) {
    Teclea(f, QString::fromStdString(args[2]));
    f->MnuGrabar();
    f->MnuSalir();
  });
  page->MnuNotas();
  return e.opened == 1 && r.texts().isEmpty() ? 0 : 1;
}

TEST(FrmNotas, TwoSeatsEditNotesOfDifferentEntriesAtOnce) {
  Diario d(QDate(2024, 3, 2));
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  Respuestas r;
  int seat = -1;
  EnNotas e([&](TFrmNotas* f) {
    Teclea(f, QStringLiteral("nota de este puesto"));
    // While this window is open, the other seat writes the note of another entry.
    const pid_t pid = jtest::StartSeat("escribe_nota", {d.path(), std::to_string(kLunes11), "nota del otro puesto"});
    ASSERT_GT(pid, 0);
    seat = jtest::WaitSeat(pid);
    f->MnuGrabar();
    f->MnuSalir();
  });
  p->MnuNotas();
  EXPECT_EQ(seat, 0);
  EXPECT_TRUE(r.texts().isEmpty()) << r.texts().join('|').toStdString();
  EXPECT_EQ(Nota(kLunes11), "nota del otro puesto");
  EXPECT_EQ(Nota(kSabado2), "nota de este puesto");
  EXPECT_NE(Clave(kLunes11), Clave(kSabado2));
}

// Printing a note: one column of 170 mm, 10 mm in; a line of 300 characters without
// blanks on one row, clipped; a long line of words wrapped between words, every row
// within the column.
TEST(FrmNotas, PrintingANote) {
  auto prn = std::make_unique<TQkPrn>(std::make_unique<TPrnCanvasLog>());
  prn->lVentanas = false;
  TQkPrn& o = *prn;
  QString words;
  for (int i = 0; i < 40; ++i) words += QStringLiteral("palabra%1 ").arg(i);
  const QString text = QStringLiteral("corta\n") + QString(300, 'x') + "\n" + words.trimmed();
  ASSERT_TRUE(PRNBLOQUE([&] { EXPECT_TRUE(NOTAIMPRIME(o, "Notas 02/03/24  10:00", text)); }));
  QStringList rows;
  for (const QString& l : static_cast<TPrnCanvasLog&>(o.Canvas()).aLog) {
    if (l.startsWith("texto 250 ")) rows << l;
  }
  ASSERT_GE(rows.size(), 4);
  EXPECT_TRUE(rows[0].endsWith(" 1700 40 izq 'corta'")) << rows[0].toStdString();
  // One row, cut at the column's edge.
  EXPECT_TRUE(rows[1].endsWith(" 1700 40 izq recorta '" + QString(300, 'x') + "'")) << rows[1].toStdString();
  QStringList joined;
  for (int i = 2; i < rows.size(); ++i) {
    const QString piece = rows[i].section('\'', 1, 1);
    // 10 points: 20 tenths of a millimetre a character, 85 to the 170 mm.
    EXPECT_LE(piece.size(), 85) << piece.toStdString();
    EXPECT_FALSE(piece.startsWith(' ') || piece.endsWith(' '));
    joined << piece;
  }
  EXPECT_EQ(joined.join(' '), words.trimmed());
  EXPECT_TRUE(static_cast<TPrnCanvasLog&>(o.Canvas()).aLog.contains("doc Notas 02/03/24  10:00"));
}

// Pictures to look at: the editor with a note, its find dialog, and the note printed
// to a PDF file.
TEST(Screenshots, NotesEditor) {
  JTEST_REQUIRE_SCREENS();
  Diario d(QDate(2024, 3, 2));
  auto p = d.Abre();
  Ve(p.page, kSabado2);
  EnNotas e([](TFrmNotas* f) {
    f->oNota->insertPlainText(QString::fromUtf8(
        "Llamar al ganadero el día antes.\nLlevar 40 esponjas y el protocolo firmado.\n"
        "Acceso por el camino de la ermita: la cancela está cerrada con candado."));
    f->MnuSelectAll();
    QTest::qWait(200);
    jtest::Shoot(f, "notas_editor.png");
    f->MnuBuscar();
    QTest::qWait(200);
    jtest::Shoot(f, "notas_buscar.png");
    f->oBuscarTexto->close();
    auto prn = std::make_unique<TQkPrn>();
    prn->lVentanas = false;
    prn->cPdf = jtest::ScreenFile("nota.pdf");
    PRNBLOQUE([&] { NOTAIMPRIME(*prn, f->windowTitle(), f->oNota->toPlainText()); });
    f->oNota->document()->clearUndoRedoStacks();
    f->close();
  });
  p->MnuNotas();
}

}  // namespace
