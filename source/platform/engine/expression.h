// Key and filter expressions: the xBase subset the system uses, compiled once against
// a table's fields and then evaluated on raw record bytes.
//
// Grammar (case-insensitive names, blanks ignored):
//   expr    := or
//   or      := and { (".OR.") and }
//   and     := not { (".AND.") not }
//   not     := (".NOT." | "!") not | compare
//   compare := sum [ ("=" | "==" | "<>" | "#" | "!=" | "<" | "<=" | ">" | ">=" | "$") sum ]
//   sum     := unary { ("+" | "-") unary }
//   unary   := "-" unary | primary
//   primary := number | 'text' | "text" | .T. | .F. | name "(" [expr {"," expr}] ")"
//            | name | "(" expr ")"        (a name may carry an alias: ALIAS->FIELD)
// "+" concatenates texts and adds numbers (date + number gives a date); "-" subtracts
// numbers (date - number a date, date - date the days between) and joins texts with
// the left one's trailing blanks moved to the end. "a $ b" is true when text a occurs
// in text b (an empty a occurs nowhere). "=" between texts compares the left text
// with the right one up to the right one's length (xBase's inexact comparison), and
// so do "<>", "<", "<=", ">", ">="; "==" compares exactly. Texts compare as unsigned
// bytes. Nesting deeper than 100 levels is refused. A field name longer than 10
// characters names the field its first 10 characters name (as stored names are cut).
//
// Built-in functions: DTOS(d), UPPER(c), LOWER(c), STR(n [,len [,dec]]), DTOC(d)
// (dd/mm/yyyy), SUBSTR(c, start [,len]), LEFT(c, n), RIGHT(c, n), TRIM/RTRIM(c),
// LTRIM(c), ALLTRIM(c), VAL(c), DELETED() (false; the dataset layer hides deleted
// records itself), RECNO() (0). Others are registered by name (RegisterFunction).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/field_codec.h"
#include "engine/value.h"
#include "port/status.h"

namespace xb {

// A function callable from expressions. It receives evaluated arguments and returns a
// value; it must return the same type for every call (key lengths depend on it).
using ExprFunction = std::function<Value(const std::vector<Value>& args)>;

// Registers (or replaces) a function under a name, matched without regard to case.
// min_args/max_args bound the argument count checked at compile time. Expressions
// compiled earlier keep the function they were compiled with. A function that throws
// gives nil.
void RegisterFunction(const std::string& name, int min_args, int max_args, ExprFunction fn);
// True for the built-ins too: whether an expression may call the name.
bool IsFunctionRegistered(const std::string& name);

class Expression {
 public:
  ~Expression();

  // Compiles text against the fields of a table. An unknown field or function, a
  // wrong argument count or a syntax error is an InvalidArgument error whose message
  // names the offending word and the expression.
  static Status Compile(std::string_view text, const std::vector<FieldDef>& fields,
                        std::unique_ptr<Expression>* out);

  // Evaluates on a raw record (deletion flag first). Type errors at run time (such as
  // UPPER of a number) yield a nil value rather than a crash. Safe to call from
  // several threads at once.
  Value Evaluate(std::string_view record) const;
  // The same, into a value the caller keeps from record to record: once its text
  // buffer is large enough, evaluation allocates nothing.
  void EvaluateInto(std::string_view record, Value* out) const;

  const std::string& text() const;
  // Type of the result, found by evaluating on a blank record.
  Type result_type() const;
  // For character results, the length on a blank record (the key length of a tag);
  // 8 for numbers and dates (their key length), 1 for logicals, 0 for nil.
  size_t result_length() const;

 private:
  struct Impl;
  explicit Expression(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace xb
