// The compiled form of an expression: a tree of nodes evaluated straight from record
// bytes. Nodes never allocate per evaluation once warm: intermediate values live in
// per-thread scratch slots whose strings keep their capacity between records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/expr_functions.h"
#include "engine/field_codec.h"
#include "engine/value.h"

namespace xb::expr {

// Scratch storage for one evaluation. Each node that needs a temporary was given
// its own slot index at compile time, so slots never alias.
struct Scratch {
  std::vector<Value> slots;
  std::vector<std::vector<Value>> arg_lists;  // argument vectors of registered calls
};

struct EvalContext {
  std::string_view record;
  Scratch* scratch;
};

class Node {
 public:
  virtual ~Node() = default;
  // Writes the node's value into *out (whose previous content is garbage).
  virtual void Eval(const EvalContext& ctx, Value* out) const = 0;
};
using NodePtr = std::unique_ptr<Node>;

// Value setters that keep out->str's buffer for reuse.
inline void SetNil(Value* v) { v->type = Type::kNil; }
inline void SetNum(Value* v, double n) { v->type = Type::kNumeric; v->num = n; }
inline void SetDate(Value* v, int32_t jdn) { v->type = Type::kDate; v->jdn = jdn; }
inline void SetLogical(Value* v, bool b) { v->type = Type::kLogical; v->log = b; }
inline std::string* SetChar(Value* v) {
  v->type = Type::kChar;
  v->str.clear();
  return &v->str;
}

enum class SumOp { kPlus, kMinus };
enum class CompareOp { kEq, kExactEq, kNe, kLt, kLe, kGt, kGe, kContains };

NodePtr MakeConstant(Value v);
NodePtr MakeField(const FieldDef& field);
// first (op term)...; `slot` holds each term before it is combined.
NodePtr MakeSum(NodePtr first, std::vector<std::pair<SumOp, NodePtr>> rest, size_t slot);
NodePtr MakeNegate(NodePtr operand);
NodePtr MakeCompare(CompareOp op, NodePtr left, NodePtr right, size_t slot);
// .AND. / .OR. chains, evaluated left to right with short circuit.
NodePtr MakeLogicalChain(bool is_and, std::vector<NodePtr> operands);
NodePtr MakeNot(NodePtr operand);
// Built-ins take their arguments in the slots first_slot, first_slot + 1, ...
NodePtr MakeBuiltinCall(BuiltinImpl fn, std::vector<NodePtr> args, size_t first_slot);
NodePtr MakeRegisteredCall(std::shared_ptr<const ExprFunction> fn, std::vector<NodePtr> args,
                           size_t arg_list);

}  // namespace xb::expr
