// Every way the day view writes the diary leaves its history lines: the commands of
// the current entry, deleting, notes, the entry editor and the blank-entries tool.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>

#include "data/historial.h"
#include "data/notes_store.h"
#include "diary/frm_jornel.h"
#include "diary/frm_jornel_edit.h"
#include "diary/frm_notas.h"
#include "diary/her_entradas_blanco.h"
#include "diary_fixture.h"
#include "edit_driver.h"

namespace {

using namespace dtest;

// The history writes for the whole test, under one user.
class ConHistorial {
 public:
  // The user is set before the history is installed, so every line written carries "prueba", which
  // is why each expected line below ends with that word.
  ConHistorial() {
    HISTUSUARIO("prueba");
    HISTINSTALA();
  }
  // Teardown runs in the reverse order of setup: uninstall first, then close. Each test, and each
  // case of the loop below, builds its own instance next to a fresh Diario.
  ~ConHistorial() {
    HISTDESINSTALA();
    HISTCIERRA();
  }
};

// Only trailing blanks go, so padded field values compare as their text: "R " gives "R" and a
// single blank gives "", which is why clearing the state reads "R>" with nothing after.
std::string Recorta(std::string c) {
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// The newest line of an entry: kind, field, old > new, user.
std::string Ultima(uint32_t recno) {
  // The front line is taken as the newest. An entry with no history gives "(none)" rather than an
  // empty string, so a missing line fails with readable text.
  const std::vector<THistLinea> a = HISTENTRADA(recno);
  if (a.empty()) return "(none)";
  const THistLinea& l = a.front();
  std::string c(1, static_cast<char>(l.nClase));
  // Only a change line names the field and its old and new values, e.g. "C ESTADO >R prueba".
  // Other kinds, such as a deletion, give just the kind letter and the user ("B prueba").
  if (l.nClase == THistClase::kCambio) c += " " + l.cCampo + " " + Recorta(l.cAntes) + ">" + Recorta(l.cDespues);
  c += " " + l.cUsuario;
  if (!l.lConfirmada) c += " sin confirmar";
  return c;
}

// Installs a show hook for the notes window that runs the test's steps and then closes the window
// if it is still open, so MnuNotas returns. The destructor clears the hook, so later notes windows
// run nothing.
class EnNotasHist {
 public:
  explicit EnNotasHist(std::function<void(TFrmNotas*)> g) {
    TFrmNotas::SetShowHook([g](TFrmNotas* f) {
      g(f);
      if (f->isVisible()) f->close();
    });
  }
  ~EnNotasHist() { TFrmNotas::SetShowHook({}); }
};

TEST(HistorialCaminos, EachCommandOfTheDayViewLeavesItsLine) {
  struct Caso {
    const char* nombre;
    uint32_t entrada;
    std::function<void(Diario::Pagina&)> hace;
    std::string linea;
  };
  // An empty part before '>' means the field was blank before the command; an empty part after it
  // means the command cleared it.
  const Caso casos[] = {
      {"Realizada", kLunes18, [](Diario::Pagina& p) { p->SetSituacion("R"); }, "C ESTADO >R prueba"},
      {"Cancelada", kViernes1, [](Diario::Pagina& p) { p->SetSituacion("C"); }, "C ESTADO R>C prueba"},
      {"Traspasada", kLunes18, [](Diario::Pagina& p) { p->SetSituacion("T"); }, "C ESTADO >T prueba"},
      {"Pendiente", kViernes1, [](Diario::Pagina& p) { p->SetSituacion(" "); }, "C ESTADO R> prueba"},
      {"protocol sent", kLunes18, [](Diario::Pagina& p) { p->SetEnvio(1); }, "C PROTOCOLO >S prueba"},
      {"sponges sent, cleared", kLunes11, [](Diario::Pagina& p) { p->SetEnvio(2); },
       "C ESPONJAS S> prueba"},
      {"data sent", kLunes18, [](Diario::Pagina& p) { p->SetEnvio(3); }, "C ENVIADO >S prueba"},
      {"meat", kLunes18, [](Diario::Pagina& p) { p->SetTipoInsem("C"); }, "C TIPOINSEM >C prueba"},
      {"confirmed", kLunes18, [](Diario::Pagina& p) { p->SetConfirmado("C"); },
       "C CONFIRMADO >C prueba"},
      {"Baja", kLunes18,
       [](Diario::Pagina& p) {
         // The deletion asks for confirmation; this answers it with "&Si" for as long as the scope
         // lasts.
         Respuestas si(QStringLiteral("&Si"));
         p->MnuBaja();
       },
       "B prueba"},
      {"a note written", kLunes18,
       [](Diario::Pagina& p) {
         // For a note, the NOTAS field takes the note's key (VALTOSTR(1)), not the text typed in.
         EnNotasHist e([](TFrmNotas* f) {
           QTest::keyClicks(f->oNota, QStringLiteral("llamar antes"));
           f->MnuGrabar();
           f->MnuSalir();
         });
         p->MnuNotas();
       },
       "C NOTAS >" + VALTOSTR(1) + " prueba"},
      {"the entry editor", kLunes18,
       [](Diario::Pagina& p) {
         EnEditor e([](TFrmJornelEdit* f) {
           Escribe(f->oHora, "1130");
           Pulsa(f->oBtnAceptar);
         });
         JORNELEDIT(p.page, true);
       },
       "C HORA 0900>1130 prueba"},
  };
  // A fresh diary and history for each case, so the newest line of the entry can only come from
  // that case's command.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Diario d;
    ConHistorial h;
    auto p = d.Abre();
    Ve(p.page, c.entrada);
    c.hace(p);
    EXPECT_EQ(Ultima(c.entrada), c.linea);
  }
}

TEST(HistorialCaminos, ANoteClearedAndADeletionKeepTheirLinesAndTheNoteStays) {
  Diario d(QDate(2024, 3, 7));
  ConHistorial h;
  auto p = d.Abre();
  DaNota(kJueves7, 1, "nota que se queda");
  Ve(p.page, kJueves7);
  // The note was written directly into the store by DaNota, so the page rereads its table before
  // the deletion.
  p->oDbfJornel->Refresh();
  {
    // Scoped so that the "&Si" answer covers only this deletion.
    Respuestas si(QStringLiteral("&Si"));
    p->MnuBaja();
  }
  EXPECT_TRUE(Borrado("Jornel.dat", kJueves7));
  // The deleted entry's note stays in the store while the entry can come back.
  auto dbt = TDbt::Abre("Notas.dat", "Notas.ind");
  EXPECT_EQ(dbt->Lee(VALTOSTR(1)), "nota que se queda");
  dbt->Close();
  // A range running up to the year 2100 takes in every deletion, so exactly one is expected here.
  const auto b = HISTBORRADAS(0, QDate(2100, 1, 1).toJulianDay(), 90);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].oBaja.nEntrada, kJueves7);
  EXPECT_EQ(b[0].oBaja.cUsuario, "prueba");
  EXPECT_TRUE(b[0].lRecuperable);
}

TEST(HistorialCaminos, TheBlankEntriesToolAddsWithALine) {
  Diario d;
  ConHistorial h;
  auto p = d.Abre();
  const uint32_t antes = Registros("Jornel.dat");
  Respuestas r;
  // The same day as both start and end adds exactly one blank entry, which becomes record antes +
  // 1.
  EnBlanco e([](TMnuHerEntradasEnBlanco* f) {
    Escribe(f->oFechaIni, QStringLiteral("5/3/24"));
    Escribe(f->oFechaFin, QStringLiteral("5/3/24"));
    Pulsa(f->oBtnAceptar);
  });
  MNUHERENTRADASENBLANCO(p.pages.get(), p.page);
  ASSERT_EQ(Registros("Jornel.dat"), antes + 1);
  EXPECT_EQ(Ultima(antes + 1), "A prueba");
  const std::vector<THistLinea> a = HISTENTRADA(antes + 1);
  ASSERT_EQ(a.size(), 1u);
  // The add line's new value holds the entry's date at offsets 1 to 8.
  EXPECT_EQ(a[0].cDespues.substr(1, 8), "20240305");
}

}  // namespace
