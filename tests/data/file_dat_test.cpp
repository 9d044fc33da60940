/*
 * Checks the descriptors FILEDAT builds from a table name (data and index file names, first tag,
 * field count, message) and the lists and layouts ESTRUCTURALIST and ESTRUCTURA return. Everything
 * is derived from the name alone, with no files on disk. Different spellings and case of one name
 * give one descriptor.
 */
#include <gtest/gtest.h>

#include "data/file_dat.h"

namespace {

TEST(FileDat, FileNamesAndLabels) {
  struct Case {
    const char* name;
    const char* dat;
    const char* ind;
    const char* first_tag;
    size_t fields;
  };
  // A field count of 0 means no layout is known for that table. Names need not match their files:
  // "vet" opens CONTROLA and "GANADERIA" becomes GANADERI.
  const Case cases[] = {
      {"jornel", "JORNEL.DAT", "JORNEL.IND", "Fecha", 13},
      {"JORNEL", "JORNEL.DAT", "JORNEL.IND", "Fecha", 13},
      {"Evento", "EVENTO.DAT", "EVENTO.IND", "Codigo", 2},
      {"fiesta", "FIESTAS.DAT", "FIESTAS.IND", "Fecha", 3},
      {"GANADERIA", "GANADERI.DAT", "GANADERI.IND", "Sigla", 0},
      {"ganbaja", "GANBAJA.DAT", "GANBAJA.IND", "Sigla", 0},  // extension given: none added
      {"TRABAJO", "TRABAJO.DAT", "TRABAJO.IND", "Codigo", 2},
      {"vet", "CONTROLA.DAT", "CONTROLA.IND", "Codigo", 0},
  };
  for (const Case& c : cases) {
    // Tags each failure with the name under test, since all cases share the same expectations.
    SCOPED_TRACE(c.name);
    TFileDat d = FILEDAT(c.name);
    EXPECT_EQ(d.GetFileDat(), c.dat);
    EXPECT_EQ(d.GetFileInd(), c.ind);
    // Stops the case here so aIndices[0] below is never read from an empty list.
    ASSERT_FALSE(d.aIndices.empty());
    EXPECT_EQ(d.aIndices[0].cNombre, c.first_tag);
    EXPECT_EQ(d.aEstruct.size(), c.fields);
    EXPECT_FALSE(d.cMsg.isEmpty());
  }
}

TEST(FileDat, UnknownNameGivesAnEmptyDescriptor) {
  TFileDat d = FILEDAT("nada");
  // An unknown name still keeps its alias, upper-cased, while every file and tag is left empty.
  EXPECT_EQ(d.cAlias, "NADA");
  EXPECT_EQ(d.GetFileDat(), "");
  EXPECT_EQ(d.GetFileInd(), "");
  EXPECT_TRUE(d.aIndices.empty());
  EXPECT_TRUE(d.cMsg.isEmpty());
}

TEST(FileDat, LayoutsAndLists) {
  EXPECT_EQ(ESTRUCTURALIST("arrayestructuras"),
            (QStringList{"JORNEL", "EVENTO", "FIESTA", "TRABAJO", "REPETICION", "HISTORIA"}));
  EXPECT_EQ(ESTRUCTURALIST("ArrayIndices"),
            (QStringList{"JORNEL", "EVENTO", "FIESTA", "GANADERIA", "GANBAJA", "TRABAJO", "VET", "REPETICION",
                         "HISTORIA"}));
  EXPECT_TRUE(ESTRUCTURA("GANADERIA").empty());  // never created or reshaped by us
  auto jornel = ESTRUCTURA("jornel");
  ASSERT_EQ(jornel.size(), 13u);
  EXPECT_EQ(jornel.front().name, "FECHA");
  EXPECT_EQ(jornel.back().name, "NOTAS");
  EXPECT_EQ(jornel[9].type, 'N');
  EXPECT_EQ(jornel[9].width, 4);
  EXPECT_EQ(FILEDAT("JORNEL").aIndices[1].cExpresion, "Controla+Dtos(Fecha)+Hora");
  // The repetitions' links live beside the diary, whose layout stays as it was.
  const TFileDat repite = FILEDAT("repeticion");
  EXPECT_EQ(repite.GetFileDat(), "REPITE.DAT");
  EXPECT_EQ(repite.GetFileInd(), "REPITE.IND");
  ASSERT_EQ(repite.aEstruct.size(), 7u);
  EXPECT_EQ(repite.aEstruct[0].name, "GRUPO");
  EXPECT_EQ(repite.aIndices[0].cExpresion, "Str(Entrada,10)");
}

}  // namespace
