// The matcher: runs a compiled program at one start position, backtracking through a stack of its own.
// The stack holds choice points (where to resume and at which position), undo records (a capture slot
// or loop register and the value it had) and lookahead markers; failing pops it, undoing as it goes.
#include <algorithm>

#include "regex/builtin_regex_program.h"

namespace builtin_regex {
namespace {

constexpr int32_t kNoMax = -1;

enum FrameKind : uint32_t { kChoice, kUndoSlot, kUndoRegister, kLook, kStarGreedy, kStarLazy };

// 12 bytes: the kind and an instruction, slot or register in `tag`, positions or values in a and b.
struct Frame {
  uint32_t tag;
  int32_t a, b;
  FrameKind kind() const { return static_cast<FrameKind>(tag & 7); }
  int32_t index() const { return static_cast<int32_t>(tag >> 3); }
};

Frame MakeFrame(FrameKind kind, int32_t index, int32_t a, int32_t b = 0) {
  return {static_cast<uint32_t>(kind) | (static_cast<uint32_t>(index) << 3), a, b};
}

class Matcher {
 public:
  Matcher(const Program& program, std::u16string_view subject, Budget budget)
      : program_(program),
        s_(subject.data()),
        n_(static_cast<int32_t>(subject.size())),
        budget_(budget.steps),
        slots_(2 * (program.groups + 1), -1),
        registers_(2 * program.repeats, 0) {}

  bool Search(int32_t from, Match* match) {
    for (int32_t start = from; start <= n_; ++start) {
      if (program_.hasFirstUnits) {
        while (start < n_ && !program_.firstUnits.Has(s_[start])) ++start;
        if (start >= n_) return false;
      }
      if (Run(start)) {
        match->index = slots_[0];
        match->length = slots_[1] - slots_[0];
        match->groups.assign(slots_.begin() + 2, slots_.end());
        Reset();
        return true;
      }
    }
    return false;
  }

 private:
  void Reset() {
    stack_.clear();
    std::fill(slots_.begin(), slots_.end(), -1);
    std::fill(registers_.begin(), registers_.end(), 0);
  }
  bool UnitAt(int32_t pos, int set) const { return pos < n_ && program_.sets[set].Has(s_[pos]); }
  bool WordAt(int32_t pos) const { return pos >= 0 && pos < n_ && IsWordUnit(s_[pos]); }

  void SetSlot(int32_t slot, int32_t value) {
    if (slots_[slot] == value) return;
    stack_.push_back(MakeFrame(kUndoSlot, slot, slots_[slot]));
    slots_[slot] = value;
  }
  void SetGroup(int32_t group, int32_t start, int32_t end) {
    SetSlot(2 * group, start);
    SetSlot(2 * group + 1, end);
  }
  void SetRegister(int32_t index, int32_t value) {
    if (registers_[index] == value) return;
    stack_.push_back(MakeFrame(kUndoRegister, index, registers_[index]));
    registers_[index] = value;
  }

  bool BackReference(int32_t group, int32_t* pos) const {
    const int32_t start = slots_[2 * group], end = slots_[2 * group + 1];
    if (start < 0 || end < 0) return true;  // an unmatched group matches the empty text
    const int32_t length = end - start;
    if (length > n_ - *pos) return false;
    for (int32_t k = 0; k < length; ++k) {
      const char16_t x = s_[start + k], y = s_[*pos + k];
      if (x != y && (!program_.flags.ignoreCase || Canonical(x) != Canonical(y))) return false;
    }
    *pos += length;
    return true;
  }

  // The innermost open lookahead's marker.
  size_t LookMarker() const {
    size_t k = stack_.size();
    while (stack_[--k].kind() != kLook) {
    }
    return k;
  }

  // Pops until a frame says where to go on; false when the stack is empty (no match from here).
  bool Backtrack(int32_t* pc, int32_t* pos) {
    while (!stack_.empty()) {
      const Frame f = stack_.back();
      stack_.pop_back();
      switch (f.kind()) {
        case kChoice:
          *pc = f.index(), *pos = f.a;
          return true;
        case kUndoSlot: slots_[f.index()] = f.a; break;
        case kUndoRegister: registers_[f.index()] = f.a; break;
        case kLook: {
          const Instruction& in = program_.code[f.index()];
          if (in.flag) {  // what a negative lookahead forbids did not match: go on after it
            *pc = in.a, *pos = f.a;
            return true;
          }
          break;
        }
        case kStarGreedy: {  // one unit fewer
          const Instruction& in = program_.code[f.index()];
          const int32_t end = f.a - 1;
          if (end > f.b) stack_.push_back(MakeFrame(kStarGreedy, f.index(), end, f.b));
          if (in.d >= 0) end > f.b - in.b ? SetGroup(in.d, end - 1, end) : SetGroup(in.d, -1, -1);
          *pc = f.index() + 1, *pos = end;
          return true;
        }
        case kStarLazy: {  // one unit more
          const Instruction& in = program_.code[f.index()];
          if ((in.c != kNoMax && f.a - f.b >= in.c) || !UnitAt(f.a, in.a)) break;
          const int32_t end = f.a + 1;
          stack_.push_back(MakeFrame(kStarLazy, f.index(), end, f.b));
          if (in.d >= 0) SetGroup(in.d, end - 1, end);
          *pc = f.index() + 1, *pos = end;
          return true;
        }
      }
    }
    return false;
  }

  bool Run(int32_t start) {
    int32_t pc = 0, pos = start;
    for (;;) {
      if (budget_ && ++steps_ > budget_) throw StepBudgetExceeded();
      const Instruction& in = program_.code[pc];
      bool ok = true;
      switch (in.op) {
        case Op::kUnit:
          ok = UnitAt(pos, in.a);
          ++pos, ++pc;
          break;
        case Op::kLineStart:
          ok = pos == 0 || (program_.flags.multiline && IsLineTerminator(s_[pos - 1]));
          ++pc;
          break;
        case Op::kLineEnd:
          ok = pos == n_ || (program_.flags.multiline && IsLineTerminator(s_[pos]));
          ++pc;
          break;
        case Op::kWordBoundary:
        case Op::kNotWordBoundary:
          ok = (WordAt(pos - 1) != WordAt(pos)) == (in.op == Op::kWordBoundary);
          ++pc;
          break;
        case Op::kBackReference:
          ok = BackReference(in.a, &pos);
          ++pc;
          break;
        case Op::kSave:
          SetSlot(in.a, pos);
          ++pc;
          break;
        case Op::kSplit:
          stack_.push_back(MakeFrame(kChoice, in.a, pos));
          ++pc;
          break;
        case Op::kJump: pc = in.a; break;
        case Op::kStar: ok = Star(in, pc, &pos), ++pc; break;
        case Op::kRepeatStart:
          SetRegister(2 * in.a, 0);
          ++pc;
          break;
        case Op::kRepeatHead: {
          const int32_t count = registers_[2 * in.a];
          if (in.d != kNoMax && count >= in.d) {
            pc = in.b;
          } else if (count < in.c) {
            ++pc;
          } else if (in.flag) {
            stack_.push_back(MakeFrame(kChoice, in.b, pos));
            ++pc;
          } else {
            stack_.push_back(MakeFrame(kChoice, pc + 1, pos));
            pc = in.b;
          }
          break;
        }
        case Op::kRepeatEnter:
          SetRegister(2 * in.a + 1, pos);
          for (int32_t slot = in.b; slot < in.c; ++slot) SetSlot(slot, -1);
          ++pc;
          break;
        case Op::kRepeatTail: {
          const int32_t count = registers_[2 * in.a];
          // Once the minimum is reached an iteration must take something, or the loop would not end.
          if (pos == registers_[2 * in.a + 1] && count >= in.c) {
            ok = false;
            break;
          }
          // Without a maximum only the count below the minimum matters.
          if (in.d != kNoMax || count < in.c) SetRegister(2 * in.a, count + 1);
          pc = in.b;
          break;
        }
        case Op::kLookStart:
          stack_.push_back(MakeFrame(kLook, pc, pos));
          ++pc;
          break;
        case Op::kLookEnd: {
          const size_t marker = LookMarker();
          if (in.flag) {  // what follows is forbidden: undo the lookahead's work, then fail
            while (stack_.size() > marker + 1) {
              const Frame f = stack_.back();
              stack_.pop_back();
              if (f.kind() == kUndoSlot) slots_[f.index()] = f.a;
              if (f.kind() == kUndoRegister) registers_[f.index()] = f.a;
            }
            stack_.pop_back();
            ok = false;
            break;
          }
          // Matched: no way back into the lookahead, but its captures stay (undoable from outside).
          pos = stack_[marker].a;
          size_t kept = marker;
          for (size_t k = marker + 1; k < stack_.size(); ++k) {
            if (stack_[k].kind() == kUndoSlot || stack_[k].kind() == kUndoRegister) stack_[kept++] = stack_[k];
          }
          stack_.resize(kept);
          pc = in.a;
          break;
        }
        case Op::kMatch: return true;
      }
      if (!ok && !Backtrack(&pc, &pos)) return false;
    }
  }

  // A loop over a single unit (optionally a group around it): takes as many units as it may (greedy) or
  // must (lazy) at once, and leaves one frame that gives back or takes one unit at a time.
  bool Star(const Instruction& in, int32_t pc, int32_t* pos) {
    const int32_t from = *pos;
    const int32_t limit = in.c == kNoMax ? n_ : static_cast<int32_t>(std::min<int64_t>(n_, int64_t{from} + in.c));
    const int32_t wanted = in.flag ? limit : static_cast<int32_t>(std::min<int64_t>(n_, int64_t{from} + in.b));
    const UnitSet& set = program_.sets[in.a];
    int32_t end = from;
    while (end < wanted && set.Has(s_[end])) ++end;
    if (end - from < in.b) return false;
    if (in.d >= 0 && end > from) SetGroup(in.d, end - 1, end);
    if (in.flag && end - from > in.b) stack_.push_back(MakeFrame(kStarGreedy, pc, end, from + in.b));
    if (!in.flag && (in.c == kNoMax || in.b < in.c)) stack_.push_back(MakeFrame(kStarLazy, pc, end, from));
    *pos = end;
    return true;
  }

  const Program& program_;
  const char16_t* s_;
  const int32_t n_;
  const uint64_t budget_;
  uint64_t steps_ = 0;
  std::vector<int32_t> slots_;  // start and end of the whole match, then of each group
  std::vector<int32_t> registers_;  // per loop: iteration count, start of the current iteration
  std::vector<Frame> stack_;
};

// Calls `found` for each match "Execute" gives, in order.
template <typename Found>
void EachMatch(const Program& program, std::u16string_view subject, bool global, Budget budget, Found found) {
  Matcher matcher(program, subject, budget);
  Match match;
  int32_t from = 0;
  while (from <= static_cast<int32_t>(subject.size()) && matcher.Search(from, &match)) {
    found(match);
    if (!global) return;
    from = match.index + match.length + (match.length == 0 ? 1 : 0);
  }
}

}  // namespace

bool Search(const Program& program, std::u16string_view subject, size_t from, Match* match, Budget budget) {
  if (from > subject.size()) return false;
  return Matcher(program, subject, budget).Search(static_cast<int32_t>(from), match);
}

std::vector<Match> Execute(const Program& program, std::u16string_view subject, bool global, Budget budget) {
  std::vector<Match> matches;
  EachMatch(program, subject, global, budget, [&](const Match& m) { matches.push_back(m); });
  return matches;
}

std::u16string Replace(const Program& program, std::u16string_view subject, std::u16string_view replacement,
                       bool global, Budget budget) {
  std::u16string out;
  size_t copied = 0;
  EachMatch(program, subject, global, budget, [&](const Match& m) {
    out.append(subject.substr(copied, m.index - copied));
    AppendReplacement(program, subject, m, replacement, &out);
    copied = m.index + m.length;
  });
  out.append(subject.substr(copied));
  return out;
}

}  // namespace builtin_regex
