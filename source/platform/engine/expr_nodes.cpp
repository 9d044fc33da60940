// Evaluation of the node kinds. Mismatched operand types give nil, never a fault:
// key expressions run over every record of a table, whatever it holds.
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/expr_node.h"
#include "engine/expr_text.h"

namespace xb::expr {

namespace {

// Dates outside 0001-01-01..9999-12-31 (JDN 1721426..5373484) cannot be written to a
// table or formatted; arithmetic that leaves that range gives nil.
constexpr double kFirstJdn = 1721426;
constexpr double kLastJdn = 5373484;

// Adds whole days to a date; the fraction is dropped toward zero, so 1.9 adds 1 and -1.9 subtracts
// 1. Example: JDN 2451545 plus 30.7 gives 2451575.
void SetDateSum(Value* out, int32_t jdn, double days) {
  if (jdn == 0) return SetDate(out, 0);  // a blank date stays blank
  double r = static_cast<double>(jdn) + std::trunc(days);
  // Written as a negated range test so that a NaN day count, which fails both comparisons, also
  // gives nil.
  if (!(r >= kFirstJdn && r <= kLastJdn)) return SetNil(out);
  SetDate(out, static_cast<int32_t>(r));
}

class ConstantNode : public Node {
 public:
  explicit ConstantNode(Value v) : v_(std::move(v)) {}
  // The scalar members are always copied, but str only for character constants, so other outputs
  // keep the buffer they already had.
  void Eval(const EvalContext&, Value* out) const override {
    out->type = v_.type;
    out->num = v_.num;
    out->jdn = v_.jdn;
    out->log = v_.log;
    if (v_.type == Type::kChar) out->str.assign(v_.str);
  }

 private:
  Value v_;
};

class FieldNode : public Node {
 public:
  explicit FieldNode(const FieldDef& f) : f_(f) {}
  void Eval(const EvalContext& ctx, Value* out) const override {
    std::string_view rec = ctx.record;
    // The end is computed in size_t and checked against the actual record length before any substr
    // is taken.
    size_t end = static_cast<size_t>(f_.offset) + f_.width;
    if (end > rec.size()) return EvalShort(rec, out);
    std::string_view raw = rec.substr(f_.offset, f_.width);
    // Character fields are copied raw, trailing blanks included, into out's reused buffer; every
    // other type goes through DecodeField.
    if (f_.type == 'C') {
      out->type = Type::kChar;
      out->str.assign(raw.data(), raw.size());
      return;
    }
    Decode(raw, out);
  }

 private:
  void Decode(std::string_view raw, Value* out) const {
    Value v = DecodeField(f_, raw);
    out->type = v.type;
    out->num = v.num;
    out->jdn = v.jdn;
    out->log = v.log;
    if (v.type == Type::kChar) out->str.swap(v.str);
  }

  // A record shorter than the layout (only from a damaged table): the missing bytes
  // read as blanks.
  void EvalShort(std::string_view rec, Value* out) const {
    std::string raw(f_.width, ' ');
    if (f_.offset < rec.size()) {
      // Example: a width of 8 at offset 10 in a 13-byte record copies 3 bytes and leaves 5 blanks;
      // an offset at or past the end copies nothing.
      size_t n = std::min<size_t>(rec.size() - f_.offset, f_.width);
      std::memcpy(raw.data(), rec.data() + f_.offset, n);
    }
    Decode(raw, out);
  }

  FieldDef f_;
};

class SumNode : public Node {
 public:
  SumNode(NodePtr first, std::vector<std::pair<SumOp, NodePtr>> rest, size_t slot)
      : first_(std::move(first)), rest_(std::move(rest)), slot_(slot) {}

  void Eval(const EvalContext& ctx, Value* out) const override {
    // The first term goes straight into out, which then serves as the accumulator; each later term
    // goes into this node's own slot.
    first_->Eval(ctx, out);
    Value* term = &ctx.scratch->slots[slot_];
    for (const auto& [op, node] : rest_) {
      // Once a step gives nil, the remaining terms are not evaluated, and the result stays nil.
      if (out->type == Type::kNil) return;
      node->Eval(ctx, term);
      if (op == SumOp::kPlus) {
        Plus(term, out);
      } else {
        Minus(term, out);
      }
    }
  }

 private:
  static void Plus(const Value* t, Value* acc) {
    Type a = acc->type, b = t->type;
    if (a == Type::kChar && b == Type::kChar) {
      // Character + character concatenates the texts as they are, blanks included.
      acc->str.append(t->str);
    } else if (a == Type::kNumeric && b == Type::kNumeric) {
      acc->num += t->num;
    } else if (a == Type::kDate && b == Type::kNumeric) {
      SetDateSum(acc, acc->jdn, t->num);
    } else if (a == Type::kNumeric && b == Type::kDate) {
      // Number + date is accepted in either order and gives a date.
      SetDateSum(acc, t->jdn, acc->num);
    } else {
      SetNil(acc);
    }
  }

  static void Minus(const Value* t, Value* acc) {
    Type a = acc->type, b = t->type;
    if (a == Type::kChar && b == Type::kChar) {
      // xBase '-' on texts: the left text's trailing blanks move to the end.
      std::string& s = acc->str;
      size_t kept = s.find_last_not_of(' ') + 1;  // npos + 1 == 0
      // Example: "AB  " - "CD" keeps "AB", appends "CD" and then the 2 blanks, giving "ABCD  ".
      size_t blanks = s.size() - kept;
      s.erase(kept);
      s.append(t->str);
      s.append(blanks, ' ');
    } else if (a == Type::kNumeric && b == Type::kNumeric) {
      acc->num -= t->num;
    } else if (a == Type::kDate && b == Type::kNumeric) {
      SetDateSum(acc, acc->jdn, -t->num);
    } else if (a == Type::kDate && b == Type::kDate) {
      // Date - date gives the number of days between the two dates; date - number goes through
      // SetDateSum with the count negated, and number - date falls to nil.
      SetNum(acc, static_cast<double>(acc->jdn) - static_cast<double>(t->jdn));
    } else {
      SetNil(acc);
    }
  }

  NodePtr first_;
  std::vector<std::pair<SumOp, NodePtr>> rest_;
  size_t slot_;
};

class NegateNode : public Node {
 public:
  explicit NegateNode(NodePtr operand) : operand_(std::move(operand)) {}
  void Eval(const EvalContext& ctx, Value* out) const override {
    operand_->Eval(ctx, out);
    // Only numbers negate; a date, text, logical or nil operand gives nil.
    if (out->type == Type::kNumeric) {
      out->num = -out->num;
    } else {
      SetNil(out);
    }
  }

 private:
  NodePtr operand_;
};

template <typename T>
int ThreeWay(T a, T b) {
  // Uses only operator<, so a NaN compared with any number gives 0, and logicals order false
  // before true.
  return a < b ? -1 : (b < a ? 1 : 0);
}

class CompareNode : public Node {
 public:
  CompareNode(CompareOp op, NodePtr left, NodePtr right, size_t slot)
      : op_(op), left_(std::move(left)), right_(std::move(right)), slot_(slot) {}

  void Eval(const EvalContext& ctx, Value* out) const override {
    left_->Eval(ctx, out);
    // The right operand uses this node's own slot while the left one is in out, so both are held
    // at once without allocating.
    Value* right = &ctx.scratch->slots[slot_];
    right_->Eval(ctx, right);
    // Operands of different types, or two nils, give nil rather than false.
    if (out->type != right->type || out->type == Type::kNil) return SetNil(out);
    if (op_ == CompareOp::kContains) {
      if (out->type != Type::kChar) return SetNil(out);
      // As in xBase, an empty text is not contained anywhere.
      return SetLogical(out, !out->str.empty() && right->str.find(out->str) != std::string::npos);
    }
    // == compares exactly, so texts must match in full, unlike = which goes through
    // CompareInexact.
    if (op_ == CompareOp::kExactEq) return SetLogical(out, Equal(*out, *right));
    int c = 0;
    switch (out->type) {
      case Type::kChar: c = CompareInexact(out->str, right->str); break;
      case Type::kNumeric: c = ThreeWay(out->num, right->num); break;
      case Type::kDate: c = ThreeWay(out->jdn, right->jdn); break;
      case Type::kLogical: c = ThreeWay(out->log, right->log); break;
      case Type::kNil: break;
    }
    // Example: with kLe and c == -1, Holds returns true.
    SetLogical(out, Holds(c));
  }

 private:
  static bool Equal(const Value& a, const Value& b) {
    switch (a.type) {
      case Type::kChar: return a.str == b.str;
      case Type::kNumeric: return a.num == b.num;
      case Type::kDate: return a.jdn == b.jdn;
      case Type::kLogical: return a.log == b.log;
      case Type::kNil: break;
    }
    return false;
  }

  bool Holds(int c) const {
    switch (op_) {
      case CompareOp::kEq: return c == 0;
      case CompareOp::kNe: return c != 0;
      case CompareOp::kLt: return c < 0;
      case CompareOp::kLe: return c <= 0;
      case CompareOp::kGt: return c > 0;
      case CompareOp::kGe: return c >= 0;
      // These two are handled in Eval before the three-way comparison, so they never reach this
      // switch.
      case CompareOp::kExactEq:
      case CompareOp::kContains: break;
    }
    return false;
  }

  CompareOp op_;
  NodePtr left_, right_;
  size_t slot_;
};

class LogicalChainNode : public Node {
 public:
  LogicalChainNode(bool is_and, std::vector<NodePtr> operands)
      : is_and_(is_and), operands_(std::move(operands)) {}

  // Example: .F. .AND. 1 gives .F. because the number is never evaluated, while .T. .AND. 1 gives
  // nil. When no operand decides, out keeps the last value, which is .T. for .AND. and .F. for
  // .OR.
  void Eval(const EvalContext& ctx, Value* out) const override {
    for (const NodePtr& node : operands_) {
      node->Eval(ctx, out);
      if (out->type != Type::kLogical) return SetNil(out);
      // .AND. stops at the first false, .OR. at the first true.
      if (out->log != is_and_) return;
    }
  }

 private:
  bool is_and_;
  std::vector<NodePtr> operands_;
};

class NotNode : public Node {
 public:
  explicit NotNode(NodePtr operand) : operand_(std::move(operand)) {}
  void Eval(const EvalContext& ctx, Value* out) const override {
    operand_->Eval(ctx, out);
    if (out->type != Type::kLogical) return SetNil(out);
    out->log = !out->log;
  }

 private:
  NodePtr operand_;
};

class BuiltinCallNode : public Node {
 public:
  BuiltinCallNode(BuiltinImpl fn, std::vector<NodePtr> args, size_t first_slot)
      : fn_(fn), args_(std::move(args)), first_slot_(first_slot) {}

  void Eval(const EvalContext& ctx, Value* out) const override {
    // Arguments are evaluated left to right into the consecutive slots reserved at compile time,
    // and the built-in receives that block as an array it may change.
    Value* slots = ctx.scratch->slots.data() + first_slot_;
    for (size_t i = 0; i < args_.size(); ++i) args_[i]->Eval(ctx, &slots[i]);
    fn_(slots, static_cast<int>(args_.size()), out);
  }

 private:
  BuiltinImpl fn_;
  std::vector<NodePtr> args_;
  size_t first_slot_;
};

class RegisteredCallNode : public Node {
 public:
  RegisteredCallNode(std::shared_ptr<const ExprFunction> fn, std::vector<NodePtr> args,
                     size_t arg_list)
      : fn_(std::move(fn)), args_(std::move(args)), arg_list_(arg_list) {}

  void Eval(const EvalContext& ctx, Value* out) const override {
    // Each registered call owns one vector in arg_lists. Its size is the same on every evaluation,
    // so it allocates only the first time in a given scratch area.
    std::vector<Value>& values = ctx.scratch->arg_lists[arg_list_];
    values.resize(args_.size());
    for (size_t i = 0; i < args_.size(); ++i) args_[i]->Eval(ctx, &values[i]);
    // The arguments are evaluated first, but a function object that tests false is not called and
    // gives nil.
    if (!*fn_) return SetNil(out);
    Value r;
    // The engine reports through values and Status, never exceptions; a function
    // that throws counts as a type error.
    try {
      r = (*fn_)(values);
    } catch (...) {
      return SetNil(out);
    }
    out->type = r.type;
    out->num = r.num;
    out->jdn = r.jdn;
    out->log = r.log;
    if (r.type == Type::kChar) out->str.swap(r.str);
  }

 private:
  std::shared_ptr<const ExprFunction> fn_;
  std::vector<NodePtr> args_;
  size_t arg_list_;
};

}  // namespace

NodePtr MakeConstant(Value v) { return std::make_unique<ConstantNode>(std::move(v)); }

NodePtr MakeField(const FieldDef& field) { return std::make_unique<FieldNode>(field); }

NodePtr MakeSum(NodePtr first, std::vector<std::pair<SumOp, NodePtr>> rest, size_t slot) {
  return std::make_unique<SumNode>(std::move(first), std::move(rest), slot);
}

NodePtr MakeNegate(NodePtr operand) { return std::make_unique<NegateNode>(std::move(operand)); }

NodePtr MakeCompare(CompareOp op, NodePtr left, NodePtr right, size_t slot) {
  return std::make_unique<CompareNode>(op, std::move(left), std::move(right), slot);
}

NodePtr MakeLogicalChain(bool is_and, std::vector<NodePtr> operands) {
  return std::make_unique<LogicalChainNode>(is_and, std::move(operands));
}

NodePtr MakeNot(NodePtr operand) { return std::make_unique<NotNode>(std::move(operand)); }

NodePtr MakeBuiltinCall(BuiltinImpl fn, std::vector<NodePtr> args, size_t first_slot) {
  return std::make_unique<BuiltinCallNode>(fn, std::move(args), first_slot);
}

NodePtr MakeRegisteredCall(std::shared_ptr<const ExprFunction> fn, std::vector<NodePtr> args,
                           size_t arg_list) {
  return std::make_unique<RegisteredCallNode>(std::move(fn), std::move(args), arg_list);
}

}  // namespace xb::expr
