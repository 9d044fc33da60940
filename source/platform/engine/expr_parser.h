// Recursive-descent parser for the grammar in expression.h. Names are resolved while
// parsing (fields against the table's layout, functions against the function table),
// so a compiled tree never meets an unknown word.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/expr_node.h"
#include "engine/field_codec.h"
#include "port/status.h"

namespace xb::expr {

struct ParseResult {
  NodePtr root;
  size_t slot_count = 0;      // scratch values the tree needs
  size_t arg_list_count = 0;  // argument vectors of registered-function calls
};

Status Parse(std::string_view text, const std::vector<FieldDef>& fields, ParseResult* out);

}  // namespace xb::expr
