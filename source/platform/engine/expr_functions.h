// The function table of the expression language: the built-ins and whatever the
// program registers (RegisterFunction in expression.h). Names are kept upper case.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/expression.h"
#include "engine/value.h"

namespace xb::expr {

// A built-in works on its evaluated arguments in place (it may steal their string
// buffers) and writes its result into *out.
using BuiltinImpl = void (*)(Value* args, int count, Value* out);

struct FunctionEntry {
  int min_args = 0;
  int max_args = 0;
  BuiltinImpl builtin = nullptr;                // set for built-ins
  std::shared_ptr<const ExprFunction> user;     // set for registered functions
};

// Looks a function up by name (any case). A registered function replaces a built-in
// of the same name for expressions compiled afterwards.
bool LookupFunction(std::string_view name, FunctionEntry* out);

}  // namespace xb::expr
