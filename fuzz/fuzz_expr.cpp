// Key and filter expressions: any text compiled against the diary's fields and, when
// it compiles, evaluated on a blank record, a filled one and one made of the input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/expression.h"

namespace {

const std::vector<xb::FieldDef>& Fields() {
  static const std::vector<xb::FieldDef> f = [] {
    std::vector<xb::FieldDef> v = {
        {"FECHA", 'D', 8, 0},   {"HORA", 'C', 4, 0},   {"EVENTO", 'C', 2, 0},
        {"CONTROLA", 'C', 2, 0}, {"NUMERO", 'N', 6, 2}, {"HECHO", 'L', 1, 0},
        {"NOTAS", 'C', 40, 0},
    };
    xb::LayoutFields(&v);
    return v;
  }();
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<xb::Expression> e;
  if (!xb::Expression::Compile(text, Fields(), &e).ok()) return 0;
  const size_t len = Fields().back().offset + Fields().back().width;
  std::string blank(len, ' ');
  std::string filled = " 20261211" "0930" "A1" "07" "-12.50" "T" "una nota cualquiera";
  filled.resize(len, ' ');
  std::string raw(text.substr(0, len));
  raw.resize(len, '9');
  for (const std::string* rec : {&blank, &filled, &raw}) {
    xb::Value v = e->Evaluate(*rec);
    (void)v;
  }
  (void)e->result_type();
  (void)e->result_length();
  return 0;
}
