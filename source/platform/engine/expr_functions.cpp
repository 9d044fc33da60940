/*
 * Holds the function table the parser consults: the fixed built-ins and the functions the program
 * registers at run time. A built-in receives its evaluated arguments as a contiguous array of
 * scratch Values. It may change or take them, and it writes one result; a wrong argument type
 * gives nil rather than an error. The Registry is filled once from kBuiltins on first use, and
 * after that Register and Lookup take its mutex. Lookup copies the entry out, so a compiled call
 * keeps its function through the shared pointer even after a later registration replaces it.
 */
#include "engine/expr_functions.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "engine/expr_node.h"
#include "engine/expr_text.h"

namespace xb::expr {

namespace {

// A numeric argument as a count or position; absurd values are clamped so that no
// arithmetic below can overflow.
long long ToCount(double d) {
  // NaN fails every comparison, so std::clamp would pass it through unchanged; it is mapped to 0
  // before the cast.
  if (std::isnan(d)) return 0;
  // Example: 3.9 becomes 3 (the cast truncates toward zero), -2.5 becomes -2, and 1e12 becomes
  // 1000000000.
  return static_cast<long long>(std::clamp(d, -1e9, 1e9));
}

// True only when there is at least one argument, the first has type first and every later one has
// type rest; with count 0 it is false.
bool AllOf(const Value* args, int count, Type first, Type rest) {
  if (count < 1 || args[0].type != first) return false;
  for (int i = 1; i < count; ++i) {
    if (args[i].type != rest) return false;
  }
  return true;
}

// Moves the character argument's buffer into the result (no copy, no allocation).
void TakeText(Value* arg, Value* out) {
  out->type = Type::kChar;
  // Swapping hands out's previous buffer to the argument slot, so both scratch strings keep their
  // capacity for the next record.
  out->str.swap(arg->str);
}

void FnDtos(Value* args, int, Value* out) {
  // A non-date argument, including nil from a failed subexpression, gives nil.
  if (args[0].type != Type::kDate) return SetNil(out);
  FormatDtos(args[0].jdn, SetChar(out));
}

void FnDtoc(Value* args, int, Value* out) {
  if (args[0].type != Type::kDate) return SetNil(out);
  FormatDtoc(args[0].jdn, SetChar(out));
}

void FnUpper(Value* args, int, Value* out) {
  if (args[0].type != Type::kChar) return SetNil(out);
  // The argument slot belongs to this call alone, so it is changed in place and then handed to the
  // result.
  UpperInPlace(&args[0].str);
  TakeText(&args[0], out);
}

void FnLower(Value* args, int, Value* out) {
  if (args[0].type != Type::kChar) return SetNil(out);
  LowerInPlace(&args[0].str);
  TakeText(&args[0], out);
}

void FnStr(Value* args, int count, Value* out) {
  if (!AllOf(args, count, Type::kNumeric, Type::kNumeric)) return SetNil(out);
  // Defaults are width 10 and no decimals; STR(3.14159, 6, 2) passes len 6 and dec 2, and a width
  // of 1e12 reaches FormatStr as 1000000000.
  int len = count > 1 ? static_cast<int>(ToCount(args[1].num)) : 10;
  int dec = count > 2 ? static_cast<int>(ToCount(args[2].num)) : 0;
  FormatStr(args[0].num, len, dec, SetChar(out));
}

// SUBSTR/LEFT/RIGHT keep the part [start, start + len) of the text, clamped to it.
void KeepPart(Value* text, long long start, long long len, Value* out) {
  long long size = static_cast<long long>(text->str.size());
  // Example: text "ABCDE", start 3, len 10: start stays 3, len is clamped to 2, the tail erase
  // from 5 removes nothing, and the head erase leaves "DE".
  start = std::clamp(start, 0LL, size);
  len = std::clamp(len, 0LL, size - start);
  // The tail is cut before the head so that start + len still indexes the original text.
  text->str.erase(static_cast<size_t>(start + len));
  text->str.erase(0, static_cast<size_t>(start));
  TakeText(text, out);
}

void FnSubstr(Value* args, int count, Value* out) {
  if (!AllOf(args, count, Type::kChar, Type::kNumeric)) return SetNil(out);
  // SUBSTR positions are 1-based, and 0 or a negative start is treated as 1. Without a length the
  // whole text size is used, and KeepPart clamps it to what remains after start.
  long long start = std::max(ToCount(args[1].num), 1LL) - 1;
  long long len = count > 2 ? ToCount(args[2].num) : static_cast<long long>(args[0].str.size());
  KeepPart(&args[0], start, len, out);
}

void FnLeft(Value* args, int count, Value* out) {
  if (!AllOf(args, count, Type::kChar, Type::kNumeric)) return SetNil(out);
  KeepPart(&args[0], 0, ToCount(args[1].num), out);
}

void FnRight(Value* args, int count, Value* out) {
  if (!AllOf(args, count, Type::kChar, Type::kNumeric)) return SetNil(out);
  long long size = static_cast<long long>(args[0].str.size());
  // n is clamped to the size, so RIGHT("ABC", 5) keeps all three characters and a negative count
  // keeps none.
  long long n = std::clamp(ToCount(args[1].num), 0LL, size);
  KeepPart(&args[0], size - n, n, out);
}

void FnRtrim(Value* args, int, Value* out) {
  if (args[0].type != Type::kChar) return SetNil(out);
  std::string& s = args[0].str;
  s.erase(s.find_last_not_of(' ') + 1);  // npos + 1 == 0 clears an all-blank text
  TakeText(&args[0], out);
}

void FnLtrim(Value* args, int, Value* out) {
  if (args[0].type != Type::kChar) return SetNil(out);
  std::string& s = args[0].str;
  // find_first_not_of gives npos for an all-blank text; min turns that into the size, so the whole
  // text is erased.
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  TakeText(&args[0], out);
}

void FnAlltrim(Value* args, int count, Value* out) {
  // RTRIM does the type check and moves the text into out; the leading blanks are then cut from
  // out itself.
  FnRtrim(args, count, out);
  if (out->type != Type::kChar) return;
  out->str.erase(0, std::min(out->str.find_first_not_of(' '), out->str.size()));
}

void FnVal(Value* args, int, Value* out) {
  if (args[0].type != Type::kChar) return SetNil(out);
  SetNum(out, ParseVal(args[0].str));
}

// The dataset layer hides deleted records and knows record numbers; expressions
// compiled for keys and filters see neither.
void FnDeleted(Value*, int, Value* out) { SetLogical(out, false); }
void FnRecno(Value*, int, Value* out) { SetNum(out, 0); }

// One row of kBuiltins: the upper-case name and the inclusive range of argument counts the parser
// checks before it builds a call.
struct Builtin {
  const char* name;
  int min_args;
  int max_args;
  BuiltinImpl fn;
};

// TRIM and RTRIM share one implementation.
constexpr Builtin kBuiltins[] = {
    {"DTOS", 1, 1, FnDtos},       {"DTOC", 1, 1, FnDtoc},       {"UPPER", 1, 1, FnUpper},
    {"LOWER", 1, 1, FnLower},     {"STR", 1, 3, FnStr},         {"SUBSTR", 2, 3, FnSubstr},
    {"LEFT", 2, 2, FnLeft},       {"RIGHT", 2, 2, FnRight},     {"TRIM", 1, 1, FnRtrim},
    {"RTRIM", 1, 1, FnRtrim},     {"LTRIM", 1, 1, FnLtrim},     {"ALLTRIM", 1, 1, FnAlltrim},
    {"VAL", 1, 1, FnVal},         {"DELETED", 0, 0, FnDeleted}, {"RECNO", 0, 0, FnRecno},
};

class Registry {
 public:
  // Built-in names are already upper case, so they are stored without AsciiUpper; this runs once,
  // inside the function-local static, and takes no lock.
  Registry() {
    for (const Builtin& b : kBuiltins) {
      FunctionEntry e;
      e.min_args = b.min_args;
      e.max_args = b.max_args;
      e.builtin = b.fn;
      entries_[b.name] = e;
    }
  }

  void Register(const std::string& name, int min_args, int max_args, ExprFunction fn) {
    FunctionEntry e;
    // Counts are normalised: a negative minimum becomes 0, and a maximum below the minimum is
    // raised to it, so (2, 1) becomes 2 to 2.
    e.min_args = std::max(min_args, 0);
    e.max_args = std::max(max_args, e.min_args);
    // Wrapped in a shared pointer to const so that every compiled call can share the function and
    // outlive a later re-registration.
    e.user = std::make_shared<const ExprFunction>(std::move(fn));
    std::lock_guard<std::mutex> lock(mu_);
    // Keys are upper-cased, so a registration replaces any entry, built-in or not, whose name
    // differs only in case.
    entries_[AsciiUpper(name)] = std::move(e);
  }

  bool Lookup(std::string_view name, FunctionEntry* out) {
    // The upper-case key is built before the lock is taken.
    std::string key = AsciiUpper(name);
    std::lock_guard<std::mutex> lock(mu_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return false;
    *out = it->second;
    return true;
  }

 private:
  std::mutex mu_;
  std::map<std::string, FunctionEntry, std::less<>> entries_;
};

Registry& TheRegistry() {
  // A function-local static is constructed on its first call, so the built-ins are present before
  // any Register or Lookup reaches them.
  static Registry registry;
  return registry;
}

}  // namespace

bool LookupFunction(std::string_view name, FunctionEntry* out) {
  return TheRegistry().Lookup(name, out);
}

}  // namespace xb::expr

namespace xb {

void RegisterFunction(const std::string& name, int min_args, int max_args, ExprFunction fn) {
  expr::TheRegistry().Register(name, min_args, max_args, std::move(fn));
}

bool IsFunctionRegistered(const std::string& name) {
  // Only whether the lookup succeeds matters; the entry is discarded.
  expr::FunctionEntry unused;
  return expr::LookupFunction(name, &unused);
}

}  // namespace xb
