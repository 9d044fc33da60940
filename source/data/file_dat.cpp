/*
 * Holds the catalogue of tables. FILEDAT maps an alias to its data and index file names, its
 * label, its index tags and its layout. ESTRUCTURA and ESTRUCTURAVELMO give the field layouts, and
 * ESTRUCTURALIST gives the alias lists that callers walk through the catalogue. Names are compared
 * upper-cased, and GetFileDat and GetFileInd return file names upper-cased with a default
 * extension, so that file names can be compared without regard to case. Unknown names give empty
 * results.
 */
#include "data/file_dat.h"

#include "data/historial_tabla.h"
#include "port/path.h"

namespace {

// An empty name stays empty, which callers read as "not in the catalogue". The extension is added
// only when there is no dot: "Jornel" gives "JORNEL.DAT", and "ganaderi.ind" gives "GANADERI.IND".
std::string WithExtension(const std::string& name, const char* ext) {
  if (name.empty()) return "";
  std::string up = xb::port::UpperAscii(name);
  if (up.find('.') == std::string::npos) up += ext;
  return up;
}

// Takes the list by value, so a braced list can be laid out and returned in one expression.
std::vector<xb::FieldDef> Layout(std::vector<xb::FieldDef> f) {
  xb::LayoutFields(&f);
  return f;
}

}  // namespace

std::string TFileDat::GetFileDat() const { return WithExtension(cFileDat, ".DAT"); }
std::string TFileDat::GetFileInd() const { return WithExtension(cFileInd, ".IND"); }

std::vector<xb::FieldDef> ESTRUCTURA(const std::string& cName) {
  const std::string name = xb::port::UpperAscii(cName);
  if (name == "JORNEL") {
    return Layout({{"FECHA", 'D', 8, 0},
                   {"HORA", 'C', 4, 0},
                   {"EVENTO", 'C', 2, 0},
                   {"TRABAJO", 'C', 2, 0},
                   {"CONTROLA", 'C', 2, 0},
                   {"ESTADO", 'C', 1, 0},
                   {"PROTOCOLO", 'C', 1, 0},
                   {"ESPONJAS", 'C', 1, 0},
                   {"ENVIADO", 'C', 1, 0},
                   {"NUMERO", 'N', 4, 0},
                   {"TIPOINSEM", 'C', 1, 0},
                   {"CONFIRMADO", 'C', 1, 0},
                   {"NOTAS", 'C', 4, 0}});
  }
  // Events and jobs share one layout: a 2-character CODIGO and a 40-character NOMBRE.
  if (name == "EVENTO" || name == "TRABAJO") {
    return Layout({{"CODIGO", 'C', 2, 0}, {"NOMBRE", 'C', 40, 0}});
  }
  if (name == "FIESTA") {
    return Layout({{"FECHA", 'D', 8, 0}, {"NOMBRE", 'C', 40, 0}, {"FESTIVO", 'C', 1, 0}});
  }
  if (name == "REPETICION") {
    // The entries of one repetition, each with its values as written: an entry that
    // still has them is one the repetition may move or delete later.
    return Layout({{"GRUPO", 'N', 10, 0},
                   {"ENTRADA", 'N', 10, 0},
                   {"FECHA", 'D', 8, 0},
                   {"HORA", 'C', 4, 0},
                   {"EVENTO", 'C', 2, 0},
                   {"TRABAJO", 'C', 2, 0},
                   {"CONTROLA", 'C', 2, 0}});
  }
  // The diary's change history: its layout is the history's own (historial.h).
  if (name == "HISTORIA") return HISTESTRUCTURA();
  // Any other name, the farm and technician tables included, has no layout here.
  return {};
}

// The farm, retired-farm and technician layouts. The lambda c builds a character field of the
// given width.
std::vector<xb::FieldDef> ESTRUCTURAVELMO(const std::string& cName) {
  const std::string name = xb::port::UpperAscii(cName);
  auto c = [](const char* cCampo, uint16_t nAncho) { return xb::FieldDef{cCampo, 'C', nAncho, 0}; };
  if (name == "GANADERIA" || name == "GANBAJA") {
    std::vector<xb::FieldDef> f = {c("SIGLA", 2), c("GANADERO", 40), c("CIF", 10),
                                   {"ALTA", 'D', 8, 0}};
    // BAJA goes right after ALTA, so every field after it sits one place later in the retired-farm
    // layout than in the farm layout.
    if (name == "GANBAJA") f.push_back({"BAJA", 'D', 8, 0});
    for (const xb::FieldDef& r :
         {c("DIRECCION", 40), c("POBLACION", 30), c("PROVINCIA", 20), c("CPOSTAL", 5),
          c("CPROVINCIA", 2), c("TELEFONO", 12), c("EXPLOTAC", 40), c("NUMEXPLOT", 6),
          c("CODEXPLOT", 14), c("NUCLEO", 3), c("CONTROLADO", 2), c("NOMPOSTAL", 40),
          c("DIRPOSTAL1", 40), c("DIRPOSTAL2", 40), c("POBPOSTAL", 30), c("CODPOSTAL", 5),
          c("PROVPOSTAL", 20), c("CHURRA", 1), c("OTROSCODEX", 40), c("PROLIFIC", 1)}) {
      f.push_back(r);
    }
    return Layout(std::move(f));
  }
  if (name == "VET") {
    // The widths the technicians' editor writes.
    return Layout({c("CODIGO", 2), c("NOMBRE", 35), c("CIF", 9), c("DIRECCION", 30),
                   c("POBLACION", 30), c("CPOSTAL", 5), c("PROVINCIA", 19), c("TELEFONO", 9)});
  }
  return {};
}

// ARRAYESTRUCTURAS names the six aliases whose layouts come from ESTRUCTURA. ARRAYINDICES adds
// GANADERIA, GANBAJA and VET, whose layouts come from ESTRUCTURAVELMO, making nine.
QStringList ESTRUCTURALIST(const std::string& cName) {
  const std::string name = xb::port::UpperAscii(cName);
  if (name == "ARRAYESTRUCTURAS") {
    return {"JORNEL", "EVENTO", "FIESTA", "TRABAJO", "REPETICION", "HISTORIA"};
  }
  if (name == "ARRAYINDICES") {
    return {"JORNEL",  "EVENTO", "FIESTA",     "GANADERIA", "GANBAJA",
            "TRABAJO", "VET",    "REPETICION", "HISTORIA"};
  }
  return {};
}

TFileDat FILEDAT(const std::string& cName) {
  TFileDat d;
  d.cAlias = xb::port::UpperAscii(cName);
  // Builds the single tag named "Codigo" on the Codigo field, with the given description.
  auto codigo = [](const QString& desc) {
    return std::vector<TIndiceDef>{{"Codigo", "Codigo", desc}};
  };
  if (d.cAlias == "JORNEL") {
    d.cFileDat = "Jornel.dat";
    d.cFileInd = "Jornel.ind";
    d.cMsg = "Jornel";
    // Each tag is name, key expression and description. The first tag is the one ABREAREA sets as
    // the order.
    d.aIndices = {{"Fecha", "Dtos(Fecha)+Hora+Evento", "Fecha"},
                  {"Controlador", "Controla+Dtos(Fecha)+Hora", "Controlador"},
                  {"Evento", "Evento+Dtos(Fecha)+Hora", "Eventos"}};
  } else if (d.cAlias == "EVENTO") {
    d.cFileDat = "Evento.dat";
    d.cFileInd = "Evento.ind";
    d.cMsg = "Eventos";
    d.aIndices = codigo("Codigo");
  } else if (d.cAlias == "FIESTA") {
    d.cFileDat = "Fiestas.dat";
    d.cFileInd = "Fiestas.ind";
    d.cMsg = "Fiestas";
    d.aIndices = {{"Fecha", "Fecha", "Fecha"}};
  } else if (d.cAlias == "GANADERIA") {
    d.cFileDat = "Ganaderi.dat";
    d.cFileInd = "ganaderi.ind";
    d.cMsg = QString::fromUtf8("Ganaderías");
    d.aIndices = {{"Sigla", "Sigla", "Sigla"}};
  } else if (d.cAlias == "GANBAJA") {
    d.cFileDat = "GanBaja.dat";
    d.cFileInd = "ganBaja.ind";
    d.cMsg = QString::fromUtf8("Ganaderías de baja");
    d.aIndices = {{"Sigla", "Sigla", "Sigla"}};
  } else if (d.cAlias == "TRABAJO") {
    d.cFileDat = "Trabajo.dat";
    d.cFileInd = "Trabajo.ind";
    d.cMsg = "Trabajos";
    d.aIndices = codigo("Codigo");
  } else if (d.cAlias == "VET") {
    d.cFileDat = "Controla.dat";
    d.cFileInd = "Controla.ind";
    d.cMsg = QString::fromUtf8("Técnicos");
    d.aIndices = codigo("Codigo");
  } else if (d.cAlias == "REPETICION") {
    d.cFileDat = "Repite.dat";
    d.cFileInd = "Repite.ind";
    d.cMsg = "Repeticiones";
    // Str(n,10) turns the numeric keys into fixed-width text, so they sort as numbers.
    d.aIndices = {{"Entrada", "Str(Entrada,10)", "Entrada"}, {"Grupo", "Str(Grupo,10)+Dtos(Fecha)", "Grupo"}};
  } else if (d.cAlias == "HISTORIA") {
    d.cFileDat = kHistTabla;
    d.cFileInd = kHistIndice;
    d.cMsg = "Historial";
    d.aIndices = {{kHistTag, kHistExpresion, "Entrada"}};
  } else {
    // An unknown alias returns with only cAlias set, so GetFileDat gives "".
    return d;
  }
  // aEstruct comes from ESTRUCTURA alone, so it stays empty for GANADERIA, GANBAJA and VET.
  d.aEstruct = ESTRUCTURA(d.cAlias);
  return d;
}
