// Pattern to program: a recursive-descent parser of the dialect's grammar builds a tree, which is then
// laid out as matcher instructions. Where the grammar leaves room, the choices are those of
// VBScript.RegExp: `{`, `}` and `]` that cannot be read otherwise stand for themselves, `\c` without a
// letter and an escaped digit beyond the groups' count are read as the platform reads them.
#include <map>
#include <optional>

#include "regex/builtin_regex_program.h"

namespace builtin_regex {
namespace {

constexpr int32_t kNoMax = -1;
// Groups nest at most this deep: parsing and laying out recurse on the nesting, and the matcher may run
// on a thread with a small stack.
constexpr int kMaxDepth = 1000;
// Quantifier bounds above this are refused, as the platform refuses them.
constexpr int32_t kMaxBound = 0xFFFF;

struct Node {
  enum Kind {
    kEmpty, kChar, kSet, kLineStart, kLineEnd, kWordBoundary, kNotWordBoundary, kBackReference,
    kGroup, kNonCapture, kLook, kAlternation, kSequence, kRepeat
  } kind = kEmpty;
  char16_t unit = 0;      // kChar
  int set = -1;           // kSet
  int number = 0;         // kGroup, kBackReference
  bool negative = false;  // kLook
  int32_t min = 0, max = kNoMax;
  bool greedy = true;
  int firstGroup = 0, lastGroup = 0;  // kRepeat: the groups its atom holds, first..last (none when first > last)
  std::vector<int> children;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsOctal(char16_t c) { return c >= u'0' && c <= u'7'; }
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The capturing groups of the whole pattern: a back-reference may name a group that comes later.
int CountGroups(std::u16string_view p) {
  int count = 0;
  bool inClass = false;
  for (size_t i = 0; i < p.size(); ++i) {
    const char16_t c = p[i];
    if (c == u'\\') {
      ++i;
    } else if (inClass) {
      inClass = c != u']';
    } else if (c == u'[') {
      inClass = true;
    } else if (c == u'(' && (i + 1 >= p.size() || p[i + 1] != u'?')) {
      ++count;
    }
  }
  return count;
}

class Compiler {
 public:
  Compiler(std::u16string_view pattern, Program& program)
      : p_(pattern), program_(program), totalGroups_(CountGroups(pattern)) {}

  bool Run() {
    const std::optional<int> root = Disjunction(0);
    if (!root || i_ != p_.size()) return false;
    program_.groups = groups_;
    program_.code.push_back({Op::kSave, false, 0});
    Emit(*root);
    program_.code.push_back({Op::kSave, false, 1});
    program_.code.push_back({Op::kMatch});
    UnitSet first;
    program_.hasFirstUnits = !FirstUnits(*root, first);
    if (program_.hasFirstUnits) program_.firstUnits = first;
    return true;
  }

 private:
  bool ignoreCase() const { return program_.flags.ignoreCase; }
  bool AtEnd() const { return i_ >= p_.size(); }
  char16_t Peek(size_t ahead = 0) const { return i_ + ahead < p_.size() ? p_[i_ + ahead] : 0; }
  bool Has(size_t ahead) const { return i_ + ahead < p_.size(); }

  int Add(Node node) {
    nodes_.push_back(std::move(node));
    return static_cast<int>(nodes_.size()) - 1;
  }
  int AddSet(UnitSet set) {
    program_.sets.push_back(set);
    Node node;
    node.kind = Node::kSet;
    node.set = static_cast<int>(program_.sets.size()) - 1;
    return Add(std::move(node));
  }

  // The set as matching sees it: with case ignored, every unit whose canonical unit is that of a member.
  UnitSet Folded(const UnitSet& set) const {
    if (!ignoreCase()) return set;
    UnitSet canonical, folded;
    for (char32_t u = 0; u < 0x10000; ++u) {
      if (set.Has(static_cast<char16_t>(u))) canonical.Add(Canonical(static_cast<char16_t>(u)));
    }
    for (char32_t u = 0; u < 0x10000; ++u) {
      if (canonical.Has(Canonical(static_cast<char16_t>(u)))) folded.Add(static_cast<char16_t>(u));
    }
    return folded;
  }

  static UnitSet ClassEscapeSet(char16_t letter) {
    UnitSet set;
    switch (letter | 0x20) {
      case u'd':
        set.AddRange(u'0', u'9');
        break;
      case u'w':
        set.AddRange(u'a', u'z'), set.AddRange(u'A', u'Z'), set.AddRange(u'0', u'9'), set.Add(u'_');
        break;
      default:  // s: white space (the space separators of Unicode among them) and line terminators
        for (char16_t u : std::u16string_view(u"\t\n\v\f\r \u00A0\u1680\u2028\u2029\u202F\u205F\u3000")) set.Add(u);
        set.AddRange(0x2000, 0x200A);
    }
    if (letter == u'D' || letter == u'W' || letter == u'S') set.Invert();
    return set;
  }
  static bool IsClassEscape(char16_t c) {
    return c == u'd' || c == u'D' || c == u'w' || c == u'W' || c == u's' || c == u'S';
  }

  // Up to three octal digits worth at most 0377, the first already consumed.
  char16_t Octal(char16_t first) {
    int value = first - u'0';
    for (int n = 0; n < 2 && IsOctal(Peek()); ++n) {
      const int next = value * 8 + (Peek() - u'0');
      if (next > 0377) break;
      value = next;
      ++i_;
    }
    return static_cast<char16_t>(value);
  }

  // \xhh and \uhhhh; without the digits the letter stands for itself.
  char16_t Hex(char16_t letter) {
    const size_t digits = letter == u'x' ? 2 : 4;
    int value = 0;
    for (size_t n = 0; n < digits; ++n) {
      const int d = HexValue(Peek(n));
      if (d < 0) return letter;
      value = value * 16 + d;
    }
    i_ += digits;
    return static_cast<char16_t>(value);
  }

  // An escape that stands for one unit, the backslash and letter consumed; `inClass` chooses the rules
  // of a class. Answers nothing when the escape is not such a unit.
  char16_t CharacterEscape(char16_t c, bool inClass) {
    switch (c) {
      case u'f': return u'\f';
      case u'n': return u'\n';
      case u'r': return u'\r';
      case u't': return u'\t';
      case u'v': return 0x0B;
      case u'x':
      case u'u': return Hex(c);
      case u'c':
        if (IsLetter(Peek()) || (inClass && (IsDigit(Peek()) || Peek() == u'_'))) {
          return static_cast<char16_t>(p_[i_++] & 0x1F);
        }
        --i_;  // a backslash of its own; the c is read again
        return u'\\';
      default: return c;
    }
  }

  std::optional<int> Disjunction(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    std::vector<int> alternatives;
    for (;;) {
      const std::optional<int> alternative = Alternative(depth);
      if (!alternative) return std::nullopt;
      alternatives.push_back(*alternative);
      if (Peek() != u'|' || AtEnd()) break;
      ++i_;
    }
    if (alternatives.size() == 1) return alternatives[0];
    // Alternatives of one unit each are one set: no choice is left behind to come back to.
    bool units = true;
    for (int a : alternatives) units = units && (nodes_[a].kind == Node::kChar || nodes_[a].kind == Node::kSet);
    if (units) {
      UnitSet set;
      for (int a : alternatives) set.AddAll(SetOf(a));
      return AddSet(set);
    }
    Node node;
    node.kind = Node::kAlternation;
    node.children = std::move(alternatives);
    return Add(std::move(node));
  }

  std::optional<int> Alternative(int depth) {
    std::vector<int> terms;
    while (!AtEnd() && Peek() != u'|' && Peek() != u')') {
      const std::optional<int> term = Term(depth);
      if (!term) return std::nullopt;
      terms.push_back(*term);
    }
    if (terms.size() == 1) return terms[0];
    Node node;
    node.kind = terms.empty() ? Node::kEmpty : Node::kSequence;
    node.children = std::move(terms);
    return Add(std::move(node));
  }

  // A quantifier at the cursor: consumed and set into `node` when it is one.
  bool Quantifier(Node& node, bool* refused) {
    const size_t start = i_;
    const char16_t c = Peek();
    if (c == u'*') node.min = 0, node.max = kNoMax, ++i_;
    else if (c == u'+') node.min = 1, node.max = kNoMax, ++i_;
    else if (c == u'?') node.min = 0, node.max = 1, ++i_;
    else if (c == u'{') {
      ++i_;
      std::optional<int64_t> min = Number(), max;
      if (!min) return i_ = start, false;
      max = min;
      if (Peek() == u',') {
        ++i_;
        max = IsDigit(Peek()) ? Number() : std::optional<int64_t>(kNoMax);
      }
      if (Peek() != u'}') return i_ = start, false;
      ++i_;
      if (*min > kMaxBound || *max > kMaxBound || (*max != kNoMax && *max < *min)) {
        *refused = true;
        return false;
      }
      node.min = static_cast<int32_t>(*min);
      node.max = static_cast<int32_t>(*max);
    } else {
      return false;
    }
    if (Peek() == u'?' && !AtEnd()) node.greedy = false, ++i_;
    return true;
  }

  std::optional<int64_t> Number() {
    if (!IsDigit(Peek()) || AtEnd()) return std::nullopt;
    int64_t value = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      value = std::min<int64_t>(value * 10 + (Peek() - u'0'), int64_t{1} << 40);
      ++i_;
    }
    return value;
  }

  std::optional<int> Term(int depth) {
    const int groupsBefore = groups_;
    bool quantifiable = true;
    std::optional<int> atom = Atom(depth, &quantifiable);
    if (!atom) return std::nullopt;
    Node repeat;
    repeat.kind = Node::kRepeat;
    bool refused = false;
    if (!Quantifier(repeat, &refused)) {
      if (refused) return std::nullopt;
      return atom;
    }
    if (!quantifiable) return std::nullopt;
    repeat.firstGroup = groupsBefore + 1;
    repeat.lastGroup = groups_;
    repeat.children.push_back(*atom);
    return Add(std::move(repeat));
  }

  int Char(char16_t unit) {
    Node node;
    node.kind = Node::kChar;
    node.unit = unit;
    return Add(std::move(node));
  }
  int Simple(Node::Kind kind) {
    Node node;
    node.kind = kind;
    return Add(std::move(node));
  }

  std::optional<int> Atom(int depth, bool* quantifiable) {
    const char16_t c = p_[i_++];
    switch (c) {
      case u'^': *quantifiable = false; return Simple(Node::kLineStart);
      case u'$': *quantifiable = false; return Simple(Node::kLineEnd);
      case u'.': {
        UnitSet set;
        for (char16_t u : {u'\n', u'\r', char16_t{0x2028}, char16_t{0x2029}}) set.Add(u);
        set.Invert();
        return AddSet(set);
      }
      case u'*':
      case u'+':
      case u'?':
        return std::nullopt;  // nothing to repeat
      case u'{': {
        Node probe;
        bool refused = false;
        --i_;
        if (Quantifier(probe, &refused) || refused) return std::nullopt;
        ++i_;
        return Char(c);
      }
      case u'[': return Class();
      case u'(': return Group(depth);
      case u'\\': return Escape(quantifiable);
      default: return Char(c);
    }
  }

  std::optional<int> Group(int depth) {
    Node node;
    if (Peek() == u'?' && Has(1)) {
      const char16_t kind = Peek(1);
      if (kind == u':') {
        node.kind = Node::kNonCapture;
      } else if (kind == u'=' || kind == u'!') {
        node.kind = Node::kLook;
        node.negative = kind == u'!';  // the platform takes a quantifier after a lookahead
      } else {
        return std::nullopt;
      }
      i_ += 2;
    } else {
      node.kind = Node::kGroup;
      node.number = ++groups_;
    }
    const std::optional<int> inside = Disjunction(depth + 1);
    if (!inside || Peek() != u')' || AtEnd()) return std::nullopt;
    ++i_;
    node.children.push_back(*inside);
    return Add(std::move(node));
  }

  std::optional<int> Escape(bool* quantifiable) {
    if (AtEnd()) return std::nullopt;  // a trailing backslash
    const char16_t c = p_[i_++];
    if (c == u'b' || c == u'B') {
      *quantifiable = false;
      return Simple(c == u'b' ? Node::kWordBoundary : Node::kNotWordBoundary);
    }
    if (IsClassEscape(c)) return AddSet(ClassEscapeSet(c));
    if (c == u'0') return Char(Octal(c));
    if (IsDigit(c)) {
      const size_t digitsAt = i_ - 1;
      int64_t number = c - u'0';
      while (!AtEnd() && IsDigit(Peek())) number = std::min<int64_t>(number * 10 + (p_[i_++] - u'0'), 1 << 20);
      if (number <= totalGroups_) {
        Node node;
        node.kind = Node::kBackReference;
        node.number = static_cast<int>(number);
        return Add(std::move(node));
      }
      // Not a group: octal digits, or for 8 and 9 a backslash standing for itself.
      i_ = digitsAt + 1;
      if (c >= u'8') {
        --i_;
        return Char(u'\\');
      }
      return Char(Octal(c));
    }
    return Char(CharacterEscape(c, false));
  }

  // One member of a class: a unit, or a class escape's set (then `set` is filled).
  std::optional<char16_t> ClassAtom(UnitSet* set, bool* isSet) {
    *isSet = false;
    const char16_t c = p_[i_++];
    if (c != u'\\') return c;
    if (AtEnd()) return std::nullopt;
    const char16_t e = p_[i_++];
    if (IsClassEscape(e)) {
      *set = ClassEscapeSet(e);
      *isSet = true;
      return 0;
    }
    if (e == u'b') return u'\b';
    if (IsOctal(e)) return Octal(e);
    return CharacterEscape(e, true);
  }

  std::optional<int> Class() {
    const bool negated = Peek() == u'^' && !AtEnd();
    if (negated) ++i_;
    UnitSet set;
    for (;;) {
      if (AtEnd()) return std::nullopt;
      if (Peek() == u']') break;
      UnitSet escapeSet;
      bool isSet = false;
      const std::optional<char16_t> first = ClassAtom(&escapeSet, &isSet);
      if (!first) return std::nullopt;
      if (Peek() == u'-' && Has(1) && Peek(1) != u']') {
        ++i_;
        if (isSet) {  // a class escape starts no range: it and the '-' stand as they are
          set.AddAll(escapeSet);
          set.Add(u'-');
          continue;
        }
        UnitSet lastSet;
        bool lastIsSet = false;
        const std::optional<char16_t> last = ClassAtom(&lastSet, &lastIsSet);
        if (!last) return std::nullopt;
        if (lastIsSet) return std::nullopt;  // a unit up to a class escape is refused
        if (*last < *first) return std::nullopt;
        set.AddRange(*first, *last);
        continue;
      }
      isSet ? set.AddAll(escapeSet) : set.Add(*first);
    }
    ++i_;
    UnitSet folded = Folded(set);
    if (negated) folded.Invert();
    return AddSet(folded);
  }

  UnitSet SetOf(int index) const {
    const Node& node = nodes_[index];
    if (node.kind == Node::kSet) return program_.sets[node.set];
    UnitSet set;
    set.Add(node.unit);
    return Folded(set);
  }
  int SetIndex(int index) {
    const Node& node = nodes_[index];
    if (node.kind == Node::kSet) return node.set;
    const auto found = charSets_.find(node.unit);
    if (found != charSets_.end()) return found->second;
    program_.sets.push_back(SetOf(index));
    return charSets_[node.unit] = static_cast<int>(program_.sets.size()) - 1;
  }

  // The node with non-capturing groups looked through.
  int Inner(int index) const {
    while (nodes_[index].kind == Node::kNonCapture) index = nodes_[index].children[0];
    return index;
  }
  bool IsUnit(int index) const {
    const Node::Kind kind = nodes_[Inner(index)].kind;
    return kind == Node::kChar || kind == Node::kSet;
  }

  int32_t Here() const { return static_cast<int32_t>(program_.code.size()); }
  void Put(Op op, bool flag = false, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    program_.code.push_back({op, flag, a, b, c, d});
  }

  void Emit(int index) {
    const Node& node = nodes_[index];
    switch (node.kind) {
      case Node::kEmpty: break;
      case Node::kChar: Put(Op::kUnit, false, SetIndex(index)); break;
      case Node::kSet: Put(Op::kUnit, false, node.set); break;
      case Node::kLineStart: Put(Op::kLineStart); break;
      case Node::kLineEnd: Put(Op::kLineEnd); break;
      case Node::kWordBoundary: Put(Op::kWordBoundary); break;
      case Node::kNotWordBoundary: Put(Op::kNotWordBoundary); break;
      case Node::kBackReference: Put(Op::kBackReference, false, node.number); break;
      case Node::kGroup:
        Put(Op::kSave, false, 2 * node.number);
        Emit(node.children[0]);
        Put(Op::kSave, false, 2 * node.number + 1);
        break;
      case Node::kNonCapture: Emit(node.children[0]); break;
      case Node::kLook: {
        const int32_t start = Here();
        Put(Op::kLookStart, node.negative);
        Emit(node.children[0]);
        Put(Op::kLookEnd, node.negative, Here() + 1);
        program_.code[start].a = Here();
        break;
      }
      case Node::kSequence:
        for (int child : node.children) Emit(child);
        break;
      case Node::kAlternation: {
        std::vector<int32_t> jumps;
        for (size_t k = 0; k < node.children.size(); ++k) {
          const bool last = k + 1 == node.children.size();
          const int32_t split = Here();
          if (!last) Put(Op::kSplit);
          Emit(node.children[k]);
          if (!last) {
            jumps.push_back(Here());
            Put(Op::kJump);
            program_.code[split].a = Here();
          }
        }
        for (int32_t jump : jumps) program_.code[jump].a = Here();
        break;
      }
      case Node::kRepeat: EmitRepeat(node); break;
    }
  }

  void EmitRepeat(const Node& node) {
    if (node.max == 0) return;  // the atom is not tried; its groups stay unmatched
    const int atom = Inner(node.children[0]);
    if (IsUnit(atom)) {
      Put(Op::kStar, node.greedy, SetIndex(atom), node.min, node.max, -1);
      return;
    }
    if (nodes_[atom].kind == Node::kGroup && IsUnit(nodes_[atom].children[0])) {
      Put(Op::kStar, node.greedy, SetIndex(Inner(nodes_[atom].children[0])), node.min, node.max, nodes_[atom].number);
      return;
    }
    const int32_t repeat = program_.repeats++;
    Put(Op::kRepeatStart, false, repeat);
    const int32_t head = Here();
    Put(Op::kRepeatHead, node.greedy, repeat, 0, node.min, node.max);
    Put(Op::kRepeatEnter, false, repeat, 2 * node.firstGroup, 2 * node.lastGroup + 2);
    Emit(node.children[0]);
    Put(Op::kRepeatTail, false, repeat, head, node.min, node.max);
    program_.code[head].b = Here();
  }

  // Adds the units a match of the node can start with; true when it can also match without taking a
  // unit (then what follows it counts too).
  bool FirstUnits(int index, UnitSet& first) const {
    const Node& node = nodes_[index];
    switch (node.kind) {
      case Node::kChar:
      case Node::kSet: first.AddAll(SetOf(index)); return false;
      case Node::kBackReference: {  // its text is not known
        UnitSet all;
        all.Invert();
        first.AddAll(all);
        return true;
      }
      case Node::kGroup:
      case Node::kNonCapture: return FirstUnits(node.children[0], first);
      case Node::kRepeat: return FirstUnits(node.children[0], first) || node.min == 0;
      case Node::kSequence:
        for (int child : node.children) {
          if (!FirstUnits(child, first)) return false;
        }
        return true;
      case Node::kAlternation: {
        bool empty = false;
        for (int child : node.children) empty = FirstUnits(child, first) || empty;
        return empty;
      }
      default: return true;  // assertions and lookaheads take no unit
    }
  }

  std::u16string_view p_;
  size_t i_ = 0;
  Program& program_;
  const int totalGroups_;
  int groups_ = 0;
  std::vector<Node> nodes_;
  std::map<char16_t, int> charSets_;
};

}  // namespace

std::shared_ptr<const Program> Compile(std::u16string_view pattern, Flags flags) {
  auto program = std::make_shared<Program>();
  program->flags = flags;
  if (!Compiler(pattern, *program).Run()) return nullptr;
  return program;
}

int GroupCount(const Program& program) { return program.groups; }

bool MayMatchEmpty(const Program& program) { return !program.hasFirstUnits; }

}  // namespace builtin_regex
