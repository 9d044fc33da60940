// Small layouts and records for the expression tests, written as the field text a
// table would store.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/expression.h"
#include "engine/field_codec.h"
#include "engine/value.h"

namespace xb {

inline void PrintTo(const Value& v, std::ostream* os) {
  *os << static_cast<char>(v.type) << "[" << v.ToDisplay() << "]";
}

}  // namespace xb

namespace exprtest {

inline xb::FieldDef Field(const char* name, char type, uint16_t width, uint8_t decimals = 0) {
  xb::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

inline std::vector<xb::FieldDef> Layout(std::vector<xb::FieldDef> fields) {
  xb::LayoutFields(&fields);
  return fields;
}

// A record from field texts in layout order: numbers are right-aligned, everything
// else left-aligned, as tables store them. Missing trailing fields stay blank.
inline std::string Record(const std::vector<xb::FieldDef>& fields,
                          const std::vector<std::string>& texts, char flag = ' ') {
  std::string rec(1, flag);
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string t = i < texts.size() ? texts[i] : "";
    t = t.substr(0, fields[i].width);
    std::string pad(fields[i].width - t.size(), ' ');
    bool numeric = fields[i].type == 'N' || fields[i].type == 'F';
    rec += numeric ? pad + t : t + pad;
  }
  return rec;
}

inline std::unique_ptr<xb::Expression> MustCompile(const std::string& text,
                                                   const std::vector<xb::FieldDef>& fields) {
  std::unique_ptr<xb::Expression> e;
  xb::Status st = xb::Expression::Compile(text, fields, &e);
  EXPECT_TRUE(st.ok()) << text << ": " << st.ToString();
  return e;
}

inline xb::Value Date(int y, int m, int d) { return xb::Value::Date(xb::JdnFromYmd(y, m, d)); }

// The diary table's layout.
inline std::vector<xb::FieldDef> DiaryLayout() {
  return Layout({Field("FECHA", 'D', 8), Field("HORA", 'C', 4), Field("EVENTO", 'C', 2),
                 Field("TRABAJO", 'C', 2), Field("CONTROLA", 'C', 2), Field("ESTADO", 'C', 1),
                 Field("PROTOCOLO", 'C', 1), Field("ESPONJAS", 'C', 1), Field("ENVIADO", 'C', 1),
                 Field("NUMERO", 'N', 4), Field("TIPOINSEM", 'C', 1),
                 Field("CONFIRMADO", 'C', 1), Field("NOTAS", 'C', 4)});
}

}  // namespace exprtest
