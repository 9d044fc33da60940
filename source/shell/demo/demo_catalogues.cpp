/*
 * Builds the demo catalogue tables: current farms, retired farms, technicians, jobs and events.
 * Each is a TDemoTabla whose rows must follow its layout's field order, because the writer rejects
 * a row whose length differs. Both farm tables share one struct, and FilaGranja flattens it into a
 * row, adding the end date only for retired farms and taking the postal block from the farm's own
 * address when no other is given. Codigos builds the two-column code tables, numbering names by
 * position. The source arrays are static, so each call only rebuilds the rows.
 */
#include "shell/demo/demo_content.h"

#include "data/file_dat.h"

namespace {

QString U(const char* cText) { return QString::fromUtf8(cText); }

// Members are in initializer order, not row order: FilaGranja reorders them, so for instance the
// last three flags come out as cChurra, cOtrosCodex, cProlific.
struct Granja {
  const char* cSigla;
  const char* cGanadero;
  const char* cCif;
  QDate dAlta;
  QDate dBaja;  // retired farms only
  const char* cDireccion;
  const char* cPoblacion;
  const char* cProvincia;
  const char* cCPostal;
  const char* cTelefono;
  const char* cExplotac;
  const char* cNumExplot;
  const char* cCodExplot;
  const char* cNucleo;
  const char* cControlado;
  const char* cChurra;
  const char* cProlific;
  const char* cOtrosCodex;
  // Postal address when it differs from the farm's ("" takes the farm's).
  const char* cNomPostal;
  const char* cDirPostal;
  const char* cPobPostal;
  const char* cCodPostal;
};

// Row: code, farmer, tax code, start date, the end date for retired farms only, then address,
// holding and postal fields.
std::vector<QVariant> FilaGranja(const Granja& g, bool lBaja) {
  const QString cPostal = U(g.cCPostal);
  // Only the postal street decides whether postal town and code are separate as well; the postal
  // name is checked on its own, so a farm giving only cNomPostal keeps its own street, town and
  // code.
  const bool lOtra = g.cDirPostal[0] != '\0';
  std::vector<QVariant> f = {
      U(g.cSigla), U(g.cGanadero), U(g.cCif), g.dAlta};
  // Inserted before the address, so the retired-farm layout needs exactly one field more, in this
  // position.
  if (lBaja) f.push_back(g.dBaja);
  // The postal code is written twice, whole and as its first two characters ("49630" also yields
  // "49"), and an always-blank column sits between postal street and postal town.
  const std::vector<QVariant> aResto = {
      U(g.cDireccion), U(g.cPoblacion), U(g.cProvincia), cPostal, cPostal.left(2),
      U(g.cTelefono), U(g.cExplotac), U(g.cNumExplot), U(g.cCodExplot), U(g.cNucleo),
      U(g.cControlado),
      g.cNomPostal[0] != '\0' ? U(g.cNomPostal) : U(g.cGanadero),
      lOtra ? U(g.cDirPostal) : U(g.cDireccion), QString(),
      lOtra ? U(g.cPobPostal) : U(g.cPoblacion), lOtra ? U(g.cCodPostal) : cPostal,
      U(g.cProvincia), U(g.cChurra), U(g.cOtrosCodex), U(g.cProlific)};
  f.insert(f.end(), aResto.begin(), aResto.end());
  return f;
}

}  // namespace

// The diary generator's kGranjas and kControladores repeat these codes and each farm's cControlado
// in this same order, so a change to a farm here needs the same change there.
TDemoTabla DEMOGANADERIAS() {
  // The empty braces give a null QDate for dBaja, which FilaGranja leaves out of these rows.
  static const Granja aGranjas[] = {
      {"AB", "Hermanos Alonso Benito S.C.", "J49012345", QDate(1995, 3, 14), {},
       "Ctra. de Benavente, km 3", "Villalpando", "Zamora", "49630", "980660123",
       "Los Praos", "0231", "ES492590000231", "01", "01", "S", "N", "", "", "", "", ""},
      {"BG", "Ganados Blanco García S.L.", "B47123456", QDate(1998, 9, 1), {},
       "Camino de la Vega, s/n", "Tordesillas", "Valladolid", "47100", "983770456",
       "La Vega", "0107", "ES471700000107", "01", "02", "S", "N", "",
       "Ganados Blanco García S.L.", "C/ Mayor, 12, 2º B", "Valladolid", "47001"},
      {"CR", "Cristina Rodríguez Fernández", "12345678Z", QDate(2003, 1, 20), {},
       "Paraje El Soto", "Sahagún", "León", "24320", "987780321", "El Soto", "0412",
       "ES241410000412", "02", "03", "S", "N", "", "", "", "", ""},
      {"DM", "David Martín Pérez", "71012345H", QDate(2006, 5, 2), {}, "C/ Las Eras, 7",
       "Benavente", "Zamora", "49600", "980631207", "Las Eras", "0058", "ES490210000058",
       "01", "01", "S", "S", "", "", "", "", ""},
      {"EP", "El Pinar de Castronuño S.C.", "J47345678", QDate(1992, 11, 23), {},
       "Finca El Pinar", "Castronuño", "Valladolid", "47520", "983866110", "El Pinar",
       "0301", "ES470410000301", "01", "02", "N", "S", "ES470410000455", "", "", "", ""},
      {"FL", "Francisco López Díez", "12698745K", QDate(2010, 2, 15), {},
       "Ctra. de Palenzuela, km 1", "Astudillo", "Palencia", "34450", "979822045",
       "San Pedro", "0094", "ES340180000094", "01", "04", "S", "N", "", "",
       "Apartado de correos 14", "Astudillo", "34450"},
      {"GS", "Ganadería San Isidro S.A.T.", "F37456789", QDate(2001, 6, 11), {},
       "Camino de Macotera, 3", "Peñaranda de Bracamonte", "Salamanca", "37300",
       "923540998", "San Isidro", "0220", "ES372460000220", "01", "05", "N", "S", "", "",
       "", "", ""},
      {"HV", "Hermanos Vicente Muñoz", "E49234567", QDate(1997, 4, 7), {},
       "Camino de San Román, 22", "Toro", "Zamora", "49800", "980690874", "Valdefinjas",
       "0175", "ES492640000175", "02", "01", "S", "N", "", "", "", "", ""},
      {"JC", "José Carbajo Santos", "09765432L", QDate(2012, 10, 1), {},
       "C/ Real, 45", "Mayorga", "Valladolid", "47680", "983751306", "Los Barreros",
       "0033", "ES470870000033", "01", "03", "S", "N", "", "", "", "", ""},
      {"LR", "La Retuerta S.A.T.", "F34567890", QDate(2000, 3, 28), {},
       "Paraje La Retuerta", "Villada", "Palencia", "34340", "979844512", "La Retuerta",
       "0266", "ES342240000266", "01", "04", "N", "N", "", "", "", "", ""},
      {"MT", "María Teresa Calvo Ibáñez", "71456123M", QDate(2015, 7, 6), {},
       "Avda. de Valladolid, 30", "Valencia de Don Juan", "León", "24200", "987751289",
       "El Coto", "0520", "ES241990000520", "01", "03", "S", "N", "", "", "", "", ""},
      {"NO", "Nicolás Ortega Peña", "11987654P", QDate(2008, 12, 9), {},
       "C/ Corredera, 3", "Fuentesaúco", "Zamora", "49400", "980600732", "Los Cotos",
       "0149", "ES490750000149", "01", "05", "S", "S", "", "", "", "", ""},
  };
  // The alias picks the file names for the writer, and the layout fixes how many values each row
  // must have.
  TDemoTabla t{"GANADERIA", ESTRUCTURAVELMO("GANADERIA"), {}, {}};
  for (const Granja& g : aGranjas) t.aFilas.push_back(FilaGranja(g, false));
  return t;
}

// The code "AB" appears in both farm tables, so a code alone does not tell which table a farm
// comes from.
TDemoTabla DEMOGANBAJA() {
  // "AB" belonged to another farm until the present one took the code in 1995.
  static const Granja aGranjas[] = {
      {"AB", "Andrés Bermejo Lozano", "11223344B", QDate(1990, 1, 8), QDate(1994, 12, 31),
       "C/ Nueva, 2", "Villalpando", "Zamora", "49630", "980660044", "La Cañada", "0019",
       "ES492590000019", "01", "01", "S", "N", "", "", "", "", ""},
      {"PA", "Pedro Antón Gallego", "09876543C", QDate(1996, 2, 12), QDate(2011, 6, 30),
       "Camino del Molino, 4", "Medina de Rioseco", "Valladolid", "47800", "983700215",
       "El Molino", "0088", "ES470860000088", "01", "02", "S", "N", "", "", "", "", ""},
      {"RS", "Ramón Sastre Hidalgo", "12456789D", QDate(1999, 9, 20), QDate(2015, 3, 31),
       "Ctra. de Zamora, km 12", "Guarrate", "Zamora", "49430", "980601590", "Valdeguarrate",
       "0121", "ES490880000121", "01", "05", "S", "N", "", "", "", "", ""},
  };
  TDemoTabla t{"GANBAJA", ESTRUCTURAVELMO("GANBAJA"), {}, {}};
  for (const Granja& g : aGranjas) t.aFilas.push_back(FilaGranja(g, true));
  return t;
}

// Codes 01 to 05 are the values that farms' cControlado and diary entries refer to; each row is
// the eight strings in member order, so the VET layout must have eight fields in that order.
TDemoTabla DEMOTECNICOS() {
  struct Tecnico {
    const char *cCodigo, *cNombre, *cCif, *cDireccion, *cPoblacion, *cCPostal, *cProvincia,
        *cTelefono;
  };
  static const Tecnico aTecnicos[] = {
      {"01", "Luis Fernández Prieto", "11765432F", "C/ San Torcuato, 18", "Zamora", "49014",
       "Zamora", "619234567"},
      {"02", "Ana Belén Martínez Gil", "12890123G", "Pº de Zorrilla, 96, 4º", "Valladolid",
       "47006", "Valladolid", "628345678"},
      {"03", "Javier Herrero Cuesta", "71234890J", "Avda. de Roma, 9", "León", "24001", "León",
       "637456789"},
      {"04", "Marta Sánchez Rubio", "12765098R", "C/ Mayor Principal, 40", "Palencia",
       "34001", "Palencia", "646567890"},
      {"05", "Óscar Villar Domínguez", "07965321V", "C/ Toro, 61", "Salamanca", "37002",
       "Salamanca", "655678901"},
  };
  TDemoTabla t{"VET", ESTRUCTURAVELMO("VET"), {}, {}};
  for (const Tecnico& c : aTecnicos) {
    t.aFilas.push_back({U(c.cCodigo), U(c.cNombre), U(c.cCif), U(c.cDireccion),
                        U(c.cPoblacion), U(c.cCPostal), U(c.cProvincia), U(c.cTelefono)});
  }
  return t;
}

namespace {

// Each name gets a two-digit zero-padded code from its position, counting from 1; the third name,
// for example, gets "03". The width is only a minimum: a hundredth name would get "100".
TDemoTabla Codigos(const char* cAlias, std::initializer_list<const char*> aNombres) {
  TDemoTabla t;
  t.cAlias = cAlias;
  t.aCampos = ESTRUCTURA(cAlias);
  int n = 0;
  for (const char* cNombre : aNombres) {
    t.aFilas.push_back({QStringLiteral("%1").arg(++n, 2, 10, QLatin1Char('0')), U(cNombre)});
  }
  return t;
}

}  // namespace

// Order fixes the codes: insemination becomes "01" and milk recording "02", the codes the diary's
// kTrabajos weights and Marcas branches on.
TDemoTabla DEMOTRABAJOS() {
  return Codigos("TRABAJO", {"Inseminación artificial", "Control lechero", "Ecografías",
                             "Colocación de esponjas", "Retirada de esponjas",
                             "Toma de muestras", "Calificación morfológica", "Visita técnica"});
}

// "Vacaciones" becomes "04", the code the diary gives its holiday-week entry.
TDemoTabla DEMOEVENTOS() {
  return Codigos("EVENTO",
                 {"Reunión de técnicos", "Curso de formación", "Feria de ganado", "Vacaciones"});
}
