// The farm and retired-farm views: what they show of a record whatever the layout of
// the association's file, the navigation with its notices, the jump to another code,
// an empty table, the single window per catalogue and a missing table.
#include "catalogues/frm_var_ganaderia.h"
#include "catalogues/frm_var_tecnico.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <memory>

#include "catalogo_fixture.h"
#include "catalogues/frm_lee_gan_baja.h"
#include "catalogues/frm_lee_ganaderia.h"
#include "catalogues/frm_var_gan_baja.h"
#include "lib/open_forms.h"

namespace {

using namespace ctest;

// The labels of the farm window in the order they were made.
enum Dato {
  kSigla, kAlta, kCif, kGanadero, kDireccion, kPoblacion, kCProvincia, kCPostal,
  kProvincia, kTelefono, kNomPostal, kDirPostal1, kDirPostal2, kPobPostal, kCodPostal,
  kProvPostal, kExplotac, kNumExplot, kCodExplot, kNucleo, kControlado
};
// The retired farms' window has BAJA after ALTA: every later label moves one on.
int EnBaja(Dato d) { return d <= kAlta ? d : d + 1; }

QString Muestra(TFrmVarFicha* f, int n) { return f->Textos().value(n); }

// Answers "Otra ganadería" (or "de baja") with a code, or cancels with an empty one.
template <class TLee>
void Responde(const char* codigo) {
  TLee::SetShowHook([codigo](TLee* d) {
    if (codigo[0] == '\0') {
      d->reject();
      return;
    }
    d->oSigla->setText(QString::fromLatin1(codigo));
    d->AceptarClick();
  });
}

class Granjas : public testing::Test {
 protected:
  ~Granjas() override {
    TFrmLeeGanaderia::SetShowHook({});
    TFrmLeeGanBaja::SetShowHook({});
    for (QWidget* w : OPENFORMS()) delete w;
  }
  Datos datos_;
};

TEST_F(Granjas, ShowsTheFirstFarmInCodeOrderWithEveryFieldAsText) {
  std::unique_ptr<TFrmVarGanaderia> f(MNUVARGANADERIA(nullptr));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Datos de las ganaderías"));
  // The view opens on the first record, blank code and all; "first" passes over it.
  EXPECT_EQ(Muestra(f.get(), kGanadero), "Sin sigla");
  ctest::Tecla(f.get(), Qt::Key_Home);
  EXPECT_EQ(Muestra(f.get(), kSigla), "A");
  EXPECT_EQ(Muestra(f.get(), kGanadero), QString::fromUtf8("Ana Lucía Núñez"));
  EXPECT_EQ(Muestra(f.get(), kAlta), "        ");  // no date: blanks in its place
  EXPECT_EQ(Muestra(f.get(), kControlado), "99");  // no such technician: the code alone

  ctest::Tecla(f.get(), Qt::Key_PageDown);
  const QStringList ab = f->Textos();
  EXPECT_EQ(ab.value(kSigla), "AB");
  EXPECT_EQ(ab.value(kAlta), "15/01/20");
  EXPECT_EQ(ab.value(kCif), "12345678Z");
  EXPECT_EQ(ab.value(kCProvincia), "(47)");
  EXPECT_EQ(ab.value(kCPostal), "47400");
  EXPECT_EQ(ab.value(kProvincia), "Valladolid");
  EXPECT_EQ(ab.value(kTelefono), "983 111 222");
  EXPECT_EQ(ab.value(kDirPostal2), "Correos");
  EXPECT_EQ(ab.value(kNumExplot), "123");  // a numeric field of the association's file
  EXPECT_EQ(ab.value(kCodExplot), "ES470860000123");
  EXPECT_EQ(ab.value(kNucleo), "");  // a field the association's file lacks
  EXPECT_EQ(ab.value(kControlado), QString::fromUtf8("01  Luis Pérez Sanz"));
}

TEST_F(Granjas, NavigationKeysAndTheirNoticesAtEitherEnd) {
  std::unique_ptr<TFrmVarGanaderia> f(MNUVARGANADERIA(nullptr));
  ASSERT_NE(f, nullptr);
  Mensajes msgs;
  f->MnuInicio();
  struct Paso {
    int key;
    const char* sigla;
    const char* notice;
  };
  const Paso pasos[] = {
      {Qt::Key_PageUp, "A", "Alcanzado el inicio del fichero"},  // blank code is the start
      {Qt::Key_End, "CR", nullptr},
      {Qt::Key_PageDown, "CR", "Alcanzado el final del fichero"},
      {Qt::Key_PageUp, "AB", nullptr},
      {Qt::Key_Home, "A", nullptr},
      {Qt::Key_PageDown, "AB", nullptr},
  };
  for (const Paso& p : pasos) {
    msgs.clear();
    ctest::Tecla(f.get(), p.key);
    EXPECT_EQ(Muestra(f.get(), kSigla), QString::fromLatin1(p.sigla)) << p.key;
    EXPECT_EQ(msgs.texts(), p.notice ? QStringList{QString::fromUtf8(p.notice)} : QStringList{})
        << p.key;
  }
  ctest::Tecla(f.get(), Qt::Key_Escape);
  Cerrada(f.release());
}

TEST_F(Granjas, OtherFarmSeeksTheCodeAndStaysWhenItIsNotThere) {
  std::unique_ptr<TFrmVarGanaderia> f(MNUVARGANADERIA(nullptr));
  ASSERT_NE(f, nullptr);
  Mensajes msgs;
  Responde<TFrmLeeGanaderia>("CR");
  ctest::Tecla(f.get(), Qt::Key_F9);
  EXPECT_EQ(Muestra(f.get(), kGanadero), QString::fromUtf8("Cristina Rodríguez"));
  Responde<TFrmLeeGanaderia>("ZZ");
  ctest::Tecla(f.get(), Qt::Key_F9);
  EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Código de ganadería inexistente")});
  EXPECT_EQ(Muestra(f.get(), kSigla), "CR");
  // One letter is that letter and a blank, not the first code beginning with it.
  Responde<TFrmLeeGanaderia>("A");
  f->MnuFinal();
  f->MnuOtra();
  EXPECT_EQ(Muestra(f.get(), kGanadero), QString::fromUtf8("Ana Lucía Núñez"));
  // Cancelled: nothing moves.
  Responde<TFrmLeeGanaderia>("");
  f->MnuFinal();
  f->MnuOtra();
  EXPECT_EQ(Muestra(f.get(), kSigla), "CR");
  EXPECT_EQ(msgs.texts().size(), 1);
}

TEST_F(Granjas, AnEmptyTableShowsBlanks) {
  EscribeTabla("GANADERIA", {{"SIGLA", 'C', 2}, {"GANADERO", 'C', 40}, {"ALTA", 'D', 8}}, {});
  std::unique_ptr<TFrmVarGanaderia> f(MNUVARGANADERIA(nullptr));
  ASSERT_NE(f, nullptr);
  Mensajes msgs;
  for (int key : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown}) {
    ctest::Tecla(f.get(), key);
    EXPECT_EQ(Muestra(f.get(), kSigla), "") << key;
    EXPECT_EQ(Muestra(f.get(), kGanadero), "") << key;
  }
  EXPECT_EQ(msgs.texts(), QStringList{"Alcanzado el final del fichero"});
}

TEST_F(Granjas, OneWindowPerCatalogueAndNoneWithoutItsTable) {
  TFrmVarGanaderia* f = MNUVARGANADERIA(nullptr);
  ASSERT_NE(f, nullptr);
  TFrmVarGanBaja* b = MNUVARGANBAJA(nullptr);
  ASSERT_NE(b, nullptr);  // another catalogue: a window of its own
  EXPECT_EQ(MNUVARGANADERIA(nullptr), nullptr);
  EXPECT_EQ(MNUVARGANBAJA(nullptr), nullptr);
  EXPECT_EQ(OPENFORMS().size(), 2);
  delete f;
  delete b;

  // A new office before its first import: each says which file is missing and where
  // it comes from, and no window opens (the technicians' neither: an empty one could
  // only fail again).
  Mensajes msgs;
  std::filesystem::remove("Ganaderi.dat");
  std::filesystem::remove("GanBaja.dat");
  std::filesystem::remove("Controla.dat");
  EXPECT_EQ(MNUVARGANADERIA(nullptr), nullptr);
  EXPECT_EQ(MNUVARGANBAJA(nullptr), nullptr);
  EXPECT_EQ(MNUVARTECNICO(nullptr), nullptr);
  const QStringList first = {QString::fromUtf8("No existe el fichero de ganaderías"),
                             QString::fromUtf8("No existe el fichero de ganaderías de baja"),
                             QString::fromUtf8("No existe el fichero de técnicos")};
  ASSERT_EQ(msgs.texts().size(), first.size()) << msgs.texts().join(" | ").toStdString();
  for (int i = 0; i < first.size(); ++i) {
    const QStringList lines = msgs.texts()[i].split('\n');
    EXPECT_EQ(lines.value(0), first[i]);
    EXPECT_TRUE(msgs.texts()[i].contains(QStringLiteral("Importar desde Velmo"))) << msgs.texts()[i].toStdString();
  }
  EXPECT_TRUE(OPENFORMS().isEmpty());
}

TEST_F(Granjas, RetiredFarmsShowBothDatesAndStepThroughACodeHeldTwice) {
  std::unique_ptr<TFrmVarGanBaja> f(MNUVARGANBAJA(nullptr));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Datos de las ganaderías de baja"));
  Responde<TFrmLeeGanBaja>("PA");
  f->MnuFinal();
  ctest::Tecla(f.get(), Qt::Key_F9);
  QStringList t = f->Textos();
  EXPECT_EQ(t.value(EnBaja(kGanadero)), QString::fromUtf8("Pedro Antón Gallego"));
  EXPECT_EQ(t.value(kAlta), "01/03/01");
  EXPECT_EQ(t.value(kAlta + 1), "31/12/05");
  EXPECT_EQ(t.value(EnBaja(kNucleo)), QString::fromUtf8("Núcleo Norte"));
  ctest::Tecla(f.get(), Qt::Key_PageDown);
  t = f->Textos();
  EXPECT_EQ(t.value(EnBaja(kGanadero)), "Viuda de Ruiz");
  EXPECT_EQ(t.value(kAlta + 1), "        ");
  Mensajes msgs;
  Responde<TFrmLeeGanBaja>("PC");
  f->MnuOtra();
  EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8("Código de ganadería inexistente")});
  EXPECT_EQ(f->Textos().value(EnBaja(kGanadero)), "Viuda de Ruiz");
}

TEST_F(Granjas, TheToolBarHoldsTheCommandsInOrder) {
  std::unique_ptr<TFrmVarGanaderia> f(MNUVARGANADERIA(nullptr));
  ASSERT_NE(f, nullptr);
  QStringList hints;
  for (QAction* a : f->oToolBar->actions()) hints << (a->isSeparator() ? "|" : a->toolTip());
  EXPECT_EQ(hints, (QStringList{QString::fromUtf8("Otra ganadería"), "|",
                                QString::fromUtf8("Ganadería inicial"),
                                QString::fromUtf8("Ganadería anterior"),
                                QString::fromUtf8("Ganadería siguiente"),
                                QString::fromUtf8("Ganadería final"), "|", "Salir"}));
}

}  // namespace
