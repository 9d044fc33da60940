// The technicians: the province of a postal code, adding (the code rule, duplicates,
// the province filled in), changing, deleting, the empty view, and the editor taking
// the view's place.
#include "catalogues/frm_var_tecnico.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "catalogo_fixture.h"
#include "catalogues/frm_var_tecnicos_edit.h"
#include "catalogues/provincia.h"
#include "lib/enter_key.h"
#include "lib/open_forms.h"

namespace {

using namespace ctest;

// These are positions in the list the view's Textos returns, as Muestra reads them: kCodigo is 0,
// kNombre 2, kPoblacion 4.
enum Dato { kCodigo, kCif, kNombre, kDireccion, kPoblacion, kCPostal, kProvincia, kTelefono };

// Each pair is a postal code and the province PROVINCIA is expected to return. Codes 51 and 52,
// codes outside 01 to 50, letters and negatives give an empty name. A one-digit code such as "7"
// counts as province 07.
TEST(Provincia, EveryCodeAndTheGaps) {
  const std::pair<const char*, const char*> casos[] = {
      {"01001", "Alava"}, {"02001", "Albacete"}, {"03001", "Alicante"}, {"04001", "Almería"},
      {"05001", "Avila"}, {"06001", "Badajoz"}, {"07001", "Illes Balears"},
      {"08001", "Barcelona"}, {"09001", "Burgos"}, {"10001", "Cáceres"}, {"11001", "Cádiz"},
      {"12001", "Castellón"}, {"13001", "Ciudad Real"}, {"14001", "Córdoba"},
      {"15001", "A Coruña"}, {"16001", "Cuenca"}, {"17001", "Girona"}, {"18001", "Granada"},
      {"19001", "Guadalajara"}, {"20001", "Guipúzcoa"}, {"21001", "Huelva"},
      {"22001", "Huesca"}, {"23001", "Jaén"}, {"24001", "León"}, {"25001", "Lleida"},
      {"26001", "La Rioja"}, {"27001", "Lugo"}, {"28001", "Madrid"}, {"29001", "Málaga"},
      {"30001", "Murcia"}, {"31001", "Navarra"}, {"32001", "Ourense"}, {"33001", "Asturias"},
      {"34001", "Palencia"}, {"35001", "Las Palmas"}, {"36001", "Pontevedra"},
      {"37001", "Salamanca"}, {"38001", "Santa Cruz de Tenerife"}, {"39001", "Cantabria"},
      {"40001", "Segovia"}, {"41001", "Sevilla"}, {"42001", "Soria"}, {"43001", "Tarragona"},
      {"44001", "Teruel"}, {"45001", "Toledo"}, {"46001", "Valencia"},
      {"47001", "Valladolid"}, {"48001", "Vizcaya"}, {"49001", "Zamora"},
      {"50001", "Zaragoza"},
      // The gaps: Ceuta and Melilla, no code, codes out of range, a short code.
      {"51001", ""}, {"52001", ""}, {"00000", ""}, {"", ""}, {"53", ""}, {"99999", ""},
      {"7", "Illes Balears"}, {"A7001", ""}, {"-1", ""}, {"4", "Almería"},
  };
  // The postal code is streamed into the failure message so a failing case names itself.
  for (const auto& [postal, provincia] : casos) {
    // Postal codes are plain ASCII; province names carry accents written as UTF-8 in this source,
    // hence fromUtf8.
    EXPECT_EQ(PROVINCIA(QString::fromLatin1(postal)), QString::fromUtf8(provincia)) << postal;
  }
}

using EnEditor = EnDialogo<TFrmVarTecnicosEdit>;

// Each test opens a fresh technicians view. The Enter rule is installed in the constructor, before
// SetUp, and removed in the destructor only after the view is deleted.
class Tecnicos : public testing::Test {
 protected:
  // The program's Enter rule is on, as in the program.
  Tecnicos() { INSTALLENTERKEYRULE(); }
  void SetUp() override {
    // The returned view must be non-null here; a later test shows that a second call while the
    // window is open returns nullptr.
    view_ = MNUVARTECNICO(nullptr);
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_));
  }
  ~Tecnicos() override {
    delete view_;
    REMOVEENTERKEYRULE();
  }
  // QStringList::value gives an empty string for an index out of range, so an empty view reads as
  // "" for every Dato.
  QString Muestra(int n) const { return view_->Textos().value(n); }
  Datos datos_;
  TFrmVarTecnico* view_ = nullptr;
};

// The code is padded to two characters ("5" to "05", "a" to "0A"). A blank province is filled from
// the postal code, a typed one is kept, and a long name is cut to the field. "Santa Cruz de
// Tenerife" becomes its first 20 characters, "Santa Cruz de Teneri".
TEST_F(Tecnicos, AddingPadsTheCodeAndFillsTheProvince) {
  struct Caso {
    const char* typed;
    const char* stored;
    const char* postal;
    const char* province_typed;
    const char* province_stored;
  };
  const Caso casos[] = {
      {"5", "05", "47001", "", "Valladolid"},
      {"a", "0A", "07001", "", "Illes Balears"},
      {"6", "06", "51001", "", ""},
      {"7", "07", "47001", "Soria", "Soria"},  // a province typed stays
      // Longer than may be typed, as long as the field allows.
      {"8", "08", "38001", "", "Santa Cruz de Teneri"},
  };
  for (const Caso& c : casos) {
    // The count before the add is taken so the new technician is looked for as record antes + 1,
    // the next record number.
    const uint32_t antes = Registros("VET");
    // The lambda drives the editor once it is open; ed.opened and ed.stayed_open are read after
    // the key that opened it returns.
    EnEditor ed([&](TFrmVarTecnicosEdit* f) {
      QTest::keyClicks(f->oCodigo, QString::fromLatin1(c.typed));
      QTest::keyClick(f->oCodigo, Qt::Key_Tab);
      // After Tab the code edit is hidden, its padded value shows in the label, and focus moves on
      // to the CIF field.
      EXPECT_FALSE(f->oCodigo->isVisible());
      EXPECT_EQ(f->oCodigoTxt->text(), QString::fromLatin1(c.stored));
      EXPECT_EQ(QApplication::focusWidget(), f->oCif);
      Pega(f->oNombre, QString::fromUtf8("Técnico ") + c.typed);
      // The province is set before the postal code so the postal code's Tab decides whether the
      // province is filled.
      Escribe(f->oProvincia, QString::fromUtf8(c.province_typed));
      Escribe(f->oCpostal, QString::fromLatin1(c.postal));
      QTest::keyClick(f->oCpostal, Qt::Key_Tab);
      Pulsa(f->oBtnAceptar);
    });
    // Insert on the view opens the editor for a new technician.
    ctest::Tecla(view_, Qt::Key_Insert);
    ASSERT_EQ(ed.opened, 1) << c.typed;
    EXPECT_FALSE(ed.stayed_open) << c.typed;
    // An ASSERT stops the loop here, because with no record appended the Valor reads below would
    // look at the wrong record.
    ASSERT_EQ(Registros("VET"), antes + 1);
    EXPECT_EQ(Valor("VET", antes + 1, "CODIGO"), QString::fromLatin1(c.stored));
    EXPECT_EQ(Valor("VET", antes + 1, "CPOSTAL"), QString::fromLatin1(c.postal));
    EXPECT_EQ(Valor("VET", antes + 1, "PROVINCIA"), QString::fromUtf8(c.province_stored))
        << c.typed;
    // The view shows the technician just added.
    EXPECT_EQ(Muestra(kCodigo), QString::fromLatin1(c.stored));
  }
}

// Typing "1" pads to "01", which already exists, so one message is shown. Clearing the code and
// tabbing keeps the focus without another message. "04" is accepted, the table's deleted record 3
// is not reused, and the new technician is appended as record 4.
TEST_F(Tecnicos, ACodeInTheTableIsRefusedButADeletedOneIsFree) {
  Mensajes msgs;
  EnEditor ed([&](TFrmVarTecnicosEdit* f) {
    QTest::keyClicks(f->oCodigo, "1");
    QTest::keyClick(f->oCodigo, Qt::Key_Tab);
    EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Código de técnico ya existente")});
    // After the message, the editor is activated again so focusWidget reports the editor's focus.
    Activa(f);
    EXPECT_EQ(QApplication::focusWidget(), f->oCodigo);
    // Empty: the focus stays without a word.
    f->oCodigo->clear();
    QTest::keyClick(f->oCodigo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f->oCodigo);
    EXPECT_EQ(msgs.texts().size(), 1);
    QTest::keyClicks(f->oCodigo, "04");
    QTest::keyClick(f->oCodigo, Qt::Key_Tab);
    EXPECT_EQ(f->oCodigoTxt->text(), "04");
    Pulsa(f->oBtnAceptar);
  });
  // With true, MnuEditar opens the editor for a new technician, the same as Insert does.
  view_->MnuEditar(true);
  EXPECT_FALSE(ed.stayed_open);
  EXPECT_EQ(Registros("VET"), 4u);
  EXPECT_EQ(Valor("VET", 4, "CODIGO"), "04");
  EXPECT_TRUE(Borrado("VET", 3));  // not taken again
  // The view stood on the first technician throughout the check.
  EXPECT_EQ(Muestra(kCodigo), "04");
}

// Only fields the user changed are written back. POBLACION, changed by another writer while the
// editor is open, keeps that value after Aceptar. An edit of an existing technician starts on CIF,
// with the code shown only as a label.
TEST_F(Tecnicos, EditingChangesWhatTheUserTouchedOnly) {
  // PageDown moves from the first technician to the second, code "02".
  ctest::Tecla(view_, Qt::Key_PageDown);
  ASSERT_EQ(Muestra(kCodigo), "02");
  EnEditor ed([&](TFrmVarTecnicosEdit* f) {
    EXPECT_EQ(QApplication::focusWidget(), f->oCif);
    EXPECT_TRUE(f->oCodigoTxt->isVisible());
    EXPECT_FALSE(f->oCodigo->isVisible());
    EXPECT_EQ(f->oCodigoTxt->text(), "02");
    EXPECT_EQ(f->oNombre->text(), QString::fromUtf8("Ana Gómez Ruiz"));
    // Meanwhile another seat moves her: the town the user left alone keeps that.
    EscribeAjeno("VET", 2, "POBLACION", "Astorga");
    Pega(f->oNombre, QString::fromUtf8("Ana Gómez Ruiz de León"));
    QTest::keyClick(f->oNombre, Qt::Key_Tab);
    Pulsa(f->oBtnAceptar);
  });
  // Return on the view opens the editor on the technician shown.
  ctest::Tecla(view_, Qt::Key_Return);
  EXPECT_EQ(ed.opened, 1);
  EXPECT_EQ(Valor("VET", 2, "NOMBRE"), QString::fromUtf8("Ana Gómez Ruiz de León"));
  EXPECT_EQ(Valor("VET", 2, "POBLACION"), "Astorga");
  EXPECT_EQ(Muestra(kNombre), QString::fromUtf8("Ana Gómez Ruiz de León"));
  EXPECT_EQ(Muestra(kPoblacion), "Astorga");

  // Cancelled: nothing written, the same technician shown.
  EnEditor cancel([&](TFrmVarTecnicosEdit* f) {
    Escribe(f->oTelefono, "000");
    // Escape closes the editor without saving, so the telephone keeps its stored value.
    QTest::keyClick(f->oTelefono, Qt::Key_Escape);
  });
  view_->MnuEditar(false);
  EXPECT_EQ(Valor("VET", 2, "TELEFONO"), "987222222");
  EXPECT_EQ(Muestra(kCodigo), "02");
}

// End goes to the last technician, 02, and Delete asks first. After the last one goes, the view
// shows the previous one, 01; deleting that too empties the view. The record count stays 3 because
// deleted records stay in the table, marked.
TEST_F(Tecnicos, DeletingShowsTheNextOrThePreviousAndEmptiesTheView) {
  // Records the messages shown and answers them with the button named "&Si".
  Mensajes si(QStringLiteral("&Si"));
  ctest::Tecla(view_, Qt::Key_End);
  ctest::Tecla(view_, Qt::Key_Delete);
  // Two spaces separate the code and the name in the question.
  EXPECT_EQ(si.texts(),
            QStringList{QString::fromUtf8("¿Borrar el código de técnico 02  Ana Gómez Ruiz?")});
  EXPECT_TRUE(Borrado("VET", 2));
  EXPECT_EQ(Muestra(kCodigo), "01");  // the last one went: the one before it
  ctest::Tecla(view_, Qt::Key_Delete);
  EXPECT_TRUE(Borrado("VET", 1));
  EXPECT_EQ(Muestra(kCodigo), "");
  EXPECT_EQ(Muestra(kNombre), "");
  EXPECT_EQ(Registros("VET"), 3u);

  // Nothing to change or delete now: no editor, no question.
  si.clear();
  // The empty lambda never runs; ed.opened stays 0, showing Return opened nothing.
  EnEditor ed([](TFrmVarTecnicosEdit*) {});
  ctest::Tecla(view_, Qt::Key_Return);
  ctest::Tecla(view_, Qt::Key_Delete);
  EXPECT_EQ(ed.opened, 0);
  EXPECT_TRUE(si.texts().isEmpty());
}

// MnuBorrar is called directly; answering "&No" leaves record 1 undeleted and still shown.
TEST_F(Tecnicos, ANoKeepsTheTechnician) {
  Mensajes no(QStringLiteral("&No"));
  view_->MnuBorrar();
  EXPECT_EQ(no.texts().size(), 1);
  EXPECT_FALSE(Borrado("VET", 1));
  EXPECT_EQ(Muestra(kCodigo), "01");
}

// While the editor is open the view is hidden but stays in OPENFORMS. When the editor closes, the
// view reappears where the editor was last moved to.
TEST_F(Tecnicos, TheEditorTakesTheViewsPlaceAndGivesItBack) {
  view_->move(120, 90);
  QPoint editor_at;
  EnEditor ed([&](TFrmVarTecnicosEdit* f) {
    EXPECT_FALSE(view_->isVisible());
    EXPECT_TRUE(OPENFORMS().contains(view_));
    f->move(f->pos() + QPoint(40, 30));
    editor_at = f->pos();
    Pulsa(f->oBtnCancelar);
  });
  view_->MnuEditar(false);
  EXPECT_TRUE(view_->isVisible());
  EXPECT_EQ(view_->pos(), editor_at);
  // A second call while the window exists returns nullptr instead of opening a second window.
  EXPECT_EQ(MNUVARTECNICO(nullptr), nullptr);  // one window: brought to the front
}

}  // namespace
