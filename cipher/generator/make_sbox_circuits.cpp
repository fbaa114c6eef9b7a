// Derives Boolean circuits for the eight DES S-boxes from their tables and writes them out
// as C++ (cipher/des_sbox_circuits.h), for the bitsliced kernel. Gates are those that one
// SSE2 instruction computes: AND, OR, XOR, AND-NOT, and NOT (an XOR with all ones).
//
//   make_sbox_circuits OUTPUT [TRIALS]
//
// The search, for each S-box: the four outputs are built one after another into one shared
// circuit, so that later outputs reuse what earlier ones made. A function is built from
// the circuit so far when one gate (or a NOT) reaches it; otherwise it is split, choosing
// among Shannon splits on each input (the cofactors, or one cofactor and their difference)
// and combinations with a gate already made that leave a function of fewer inputs. Each
// choice is scored by an estimate of what its parts still cost, plus random noise; many
// noisy trials with the outputs in varying order are run and the smallest circuit is kept.
// The pseudo-random generator is our own, so the output is the same on every platform.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "cipher/des_tables.h"

namespace vossbar::des {
namespace {

// A function of the six S-box inputs as its truth table: bit i is the value at input i,
// whose bit 5 is b1 and bit 0 is b6.
using Truth = std::uint64_t;
constexpr Truth kOnes = ~Truth{0};
constexpr int kInputs = 6;

constexpr Truth InputTruth(int k) {  // b(k + 1)
  Truth t = 0;
  for (int i = 0; i < 64; ++i) t |= Truth{(i >> (5 - k)) & 1u} << i;
  return t;
}

Truth OutputTruth(int box, int bit) {  // output bit bit + 1 of S(box + 1), most significant first
  Truth t = 0;
  for (int i = 0; i < 64; ++i) {
    const int row = ((i >> 4) & 2) | (i & 1);
    const int column = (i >> 1) & 15;
    t |= Truth{(kSBoxes[box][row * 16 + column] >> (3 - bit)) & 1u} << i;
  }
  return t;
}

// The function with input k fixed at `value`, as a function of all six inputs again.
Truth Cofactor(Truth f, int k, int value) {
  const int stride = 1 << (5 - k);
  const Truth high = InputTruth(k);
  const Truth half = value ? (f & high) : (f & ~high);
  return value ? (half | half >> stride) : (half | half << stride);
}

int Support(Truth f) {
  static constexpr std::array<Truth, kInputs> kLow = {~InputTruth(0), ~InputTruth(1), ~InputTruth(2),
                                                      ~InputTruth(3), ~InputTruth(4), ~InputTruth(5)};
  int count = 0;
  for (int k = 0; k < kInputs; ++k) count += ((f ^ f >> (1 << (5 - k))) & kLow[k]) != 0;
  return count;
}

// Exchanges the halves of the truth table where input k is 0 and where it is 1.
Truth SwapInput(Truth t, int k) {
  const int stride = 1 << (5 - k);
  const Truth low = ~InputTruth(k);
  return ((t >> stride) & low) | ((t & low) << stride);
}

// A function equal to f wherever `care` holds, made to depend on as few inputs as a greedy
// pass (in a random order of the inputs) manages; zero where nothing fixes it.
Truth Narrowest(Truth f, Truth care, std::uint64_t order) {
  Truth value = f & care;
  for (int n = 0; n < kInputs; ++n) {
    const int k = static_cast<int>((order >> (3 * n)) % kInputs);
    const Truth swappedValue = SwapInput(value, k), swappedCare = SwapInput(care, k);
    if (((value ^ swappedValue) & care & swappedCare) != 0) continue;
    value |= swappedValue & ~care;
    care |= swappedCare;
  }
  return value & care;
}

enum class Op { Input, And, Or, Xor, AndNot, Not };

struct Gate {
  Op op;
  int a, b;  // operand gates; AndNot is a & ~b
  Truth value;
};

Truth Apply(Op op, Truth a, Truth b) {
  switch (op) {
    case Op::And: return a & b;
    case Op::Or: return a | b;
    case Op::Xor: return a ^ b;
    case Op::AndNot: return a & ~b;
    case Op::Not: return ~a;
    case Op::Input: break;
  }
  return 0;
}

class Random {  // xorshift64*
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15u + 1) {}
  std::uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545f4914f6cdd1du;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * 0x1p-53; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

struct Circuit {
  std::vector<Gate> gates;
  std::array<int, 4> outputs{};
  int GateCount() const { return static_cast<int>(gates.size()) - kInputs; }
};

class Builder {
 public:
  Builder(Random& random, double noise) : random_(random), noise_(noise) {
    for (int k = 0; k < kInputs; ++k) Add(Op::Input, k, k, InputTruth(k));
  }

  int Build(Truth f) {
    if (const int found = Find(f); found >= 0) return found;
    if (const int found = Find(~f); found >= 0) return Add(Op::Not, found, found, f);
    if (const int reached = OneGate(f); reached >= 0) return reached;
    return Split(f);
  }

  Circuit Take(const std::array<int, 4>& outputs) { return Circuit{std::move(gates_), outputs}; }

 private:
  int Find(Truth f) const {
    const auto it = byValue_.find(f);
    return it == byValue_.end() ? -1 : it->second;
  }

  int Add(Op op, int a, int b, Truth value) {
    gates_.push_back(Gate{op, a, b, value});
    byValue_.emplace(value, static_cast<int>(gates_.size()) - 1);
    return static_cast<int>(gates_.size()) - 1;
  }

  int Gate2(Op op, int a, int b) { return Add(op, a, b, Apply(op, gates_[a].value, gates_[b].value)); }

  // One gate over two existing ones that gives f, or -1.
  int OneGate(Truth f) {
    std::vector<int> over, under, apart;  // gates covering f, inside f, disjoint from f
    for (int g = 0; g < static_cast<int>(gates_.size()); ++g) {
      const Truth v = gates_[g].value;
      if (const int other = Find(v ^ f); other >= 0) return Gate2(Op::Xor, g, other);
      if ((v & f) == f) over.push_back(g);
      if ((v & ~f) == 0) under.push_back(g);
      if ((v & f) == 0) apart.push_back(g);
    }
    for (int a : over) {
      for (int b : over) {
        if ((gates_[a].value & gates_[b].value) == f) return Gate2(Op::And, a, b);
      }
      for (int b : apart) {
        if ((gates_[a].value & ~gates_[b].value) == f) return Gate2(Op::AndNot, a, b);
      }
    }
    for (int a : under) {
      for (int b : under) {
        if ((gates_[a].value | gates_[b].value) == f) return Gate2(Op::Or, a, b);
      }
    }
    return -1;
  }

  // What building f is guessed to cost, by how many inputs it depends on.
  double Estimate(Truth f) const {
    static constexpr double kBySupport[] = {0, 0, 1, 3, 6, 11, 20};
    if (Find(f) >= 0) return 0;
    if (Find(~f) >= 0) return 1;
    return kBySupport[Support(f)];
  }

  // A way to build f: the parts to build first, then how they are joined.
  enum class Join {
    And,        // x & p0
    AndNotX,    // p0 & ~x
    Or,         // x | p0
    OrNotX,     // ~(x & ~p0)
    XorX,       // p0 ^ x
    MuxDiff,    // p0 ^ (x & p1)        p0 = f0, p1 = f0 ^ f1
    MuxDiffNot, // p0 ^ (p1 & ~x)       p0 = f1, p1 = f0 ^ f1
    Mux,        // (x & p1) | (p0 & ~x) p0 = f0, p1 = f1
    WithAnd,    // x & p0     (x any gate)
    WithOr,     // x | p0
    WithAndNot, // p0 & ~x
  };
  struct Plan {
    Join join;
    int x;
    Truth p0, p1;
    int parts;
    double score;
  };

  void Consider(std::vector<Plan>& plans, Join join, int x, Truth p0, Truth p1, int parts,
                int gates) {
    double score = gates + Estimate(p0) + (parts == 2 ? Estimate(p1) : 0);
    score += noise_ * random_.Uniform();
    plans.push_back(Plan{join, x, p0, p1, parts, score});
  }

  int Split(Truth f) {
    std::vector<Plan> plans;
    const int support = Support(f);
    for (int k = 0; k < kInputs; ++k) {
      const Truth f0 = Cofactor(f, k, 0), f1 = Cofactor(f, k, 1), d = f0 ^ f1;
      if (d == 0) continue;
      if (f0 == 0) { Consider(plans, Join::And, k, f1, 0, 1, 1); continue; }
      if (f1 == 0) { Consider(plans, Join::AndNotX, k, f0, 0, 1, 1); continue; }
      if (f1 == kOnes) { Consider(plans, Join::Or, k, f0, 0, 1, 1); continue; }
      if (f0 == kOnes) { Consider(plans, Join::OrNotX, k, f1, 0, 1, 2); continue; }
      if (d == kOnes) { Consider(plans, Join::XorX, k, f0, 0, 1, 1); continue; }
      Consider(plans, Join::MuxDiff, k, f0, d, 2, 2);
      Consider(plans, Join::MuxDiffNot, k, f1, d, 2, 2);
      Consider(plans, Join::Mux, k, f0, f1, 2, 3);
    }
    // With a gate already made: the rest must depend on fewer inputs than f.
    for (int g = kInputs; g < static_cast<int>(gates_.size()); ++g) {
      const Truth v = gates_[g].value;
      const auto narrower = [&](Truth h) { return h != 0 && h != kOnes && Support(h) < support; };
      if (narrower(f ^ v)) Consider(plans, Join::XorX, g, f ^ v, 0, 1, 1);
      if ((v & f) == f && narrower(f | ~v)) Consider(plans, Join::WithAnd, g, f | ~v, 0, 1, 1);
      if ((v & ~f) == 0 && narrower(f & ~v)) Consider(plans, Join::WithOr, g, f & ~v, 0, 1, 1);
      if ((v & f) == 0 && narrower(f | v)) Consider(plans, Join::WithAndNot, g, f | v, 0, 1, 1);
      // Where v is 1 f needs only h, where it is 0 only l: f = l ^ (v & (h ^ l)). Worth its
      // time only on the wider functions.
      if (support < 5) continue;
      const std::uint64_t order = random_.Next();
      if ((v & f) == f) {
        const Truth h = Narrowest(f, v, order);
        if (narrower(h)) Consider(plans, Join::WithAnd, g, h, 0, 1, 1);
      }
      const Truth l = Narrowest(f, ~v, order);
      const Truth h = Narrowest(f ^ l, v, order);
      if ((l == 0 || narrower(l)) && narrower(h)) {
        if (l == 0) {
          Consider(plans, Join::WithAnd, g, h, 0, 1, 1);
        } else {
          Consider(plans, Join::MuxDiff, g, l, h, 2, 2);
        }
      }
    }
    const Plan plan = *std::min_element(
        plans.begin(), plans.end(), [](const Plan& a, const Plan& b) { return a.score < b.score; });
    return Carry(plan);
  }

  int Carry(const Plan& plan) {
    const int p0 = Build(plan.p0);
    const int p1 = plan.parts == 2 ? Build(plan.p1) : -1;
    const int x = plan.x;
    switch (plan.join) {
      case Join::And:
      case Join::WithAnd: return Gate2(Op::And, x, p0);
      case Join::AndNotX:
      case Join::WithAndNot: return Gate2(Op::AndNot, p0, x);
      case Join::Or:
      case Join::WithOr: return Gate2(Op::Or, x, p0);
      case Join::OrNotX: { const int t = Gate2(Op::AndNot, x, p0); return Gate2(Op::Not, t, t); }
      case Join::XorX: return Gate2(Op::Xor, p0, x);
      case Join::MuxDiff: return Gate2(Op::Xor, p0, Gate2(Op::And, x, p1));
      case Join::MuxDiffNot: return Gate2(Op::Xor, p0, Gate2(Op::AndNot, p1, x));
      case Join::Mux: {
        const int high = Gate2(Op::And, x, p1);
        return Gate2(Op::Or, high, Gate2(Op::AndNot, p0, x));
      }
    }
    return -1;
  }

  Random& random_;
  double noise_;
  std::vector<Gate> gates_;
  std::unordered_map<Truth, int> byValue_;
};

// Drops gates that no output needs (a split may build parts it ends up not using).
Circuit Pruned(const Circuit& circuit) {
  std::vector<bool> needed(circuit.gates.size(), false);
  for (int out : circuit.outputs) needed[out] = true;
  for (int g = static_cast<int>(circuit.gates.size()) - 1; g >= kInputs; --g) {
    if (!needed[g]) continue;
    needed[circuit.gates[g].a] = needed[circuit.gates[g].b] = true;
  }
  std::vector<int> renamed(circuit.gates.size(), -1);
  Circuit pruned;
  for (int g = 0; g < static_cast<int>(circuit.gates.size()); ++g) {
    if (g >= kInputs && !needed[g]) continue;
    Gate gate = circuit.gates[g];
    if (g >= kInputs) gate.a = renamed[gate.a], gate.b = renamed[gate.b];
    renamed[g] = static_cast<int>(pruned.gates.size());
    pruned.gates.push_back(gate);
  }
  for (int k = 0; k < 4; ++k) pruned.outputs[k] = renamed[circuit.outputs[k]];
  return pruned;
}

Circuit Search(int box, int trials) {
  Random random(static_cast<std::uint64_t>(box) + 1);
  std::array<Truth, 4> targets;
  for (int bit = 0; bit < 4; ++bit) targets[bit] = OutputTruth(box, bit);
  Circuit best;
  for (int trial = 0; trial < trials; ++trial) {
    std::array<int, 4> order = {0, 1, 2, 3};
    for (int k = 3; k > 0; --k) std::swap(order[k], order[random.Below(k + 1)]);
    Builder builder(random, trial == 0 ? 0.0 : 6.0 * random.Uniform());
    std::array<int, 4> outputs{};
    for (int bit : order) outputs[bit] = builder.Build(targets[bit]);
    const Circuit circuit = Pruned(builder.Take(outputs));
    if (best.gates.empty() || circuit.GateCount() < best.GateCount()) best = circuit;
  }
  return best;
}

// The circuit again over truth tables: what the written code will compute.
bool Computes(const Circuit& circuit, int box) {
  std::vector<Truth> value(circuit.gates.size());
  for (std::size_t g = 0; g < circuit.gates.size(); ++g) {
    const Gate& gate = circuit.gates[g];
    value[g] = gate.op == Op::Input ? InputTruth(gate.a) : Apply(gate.op, value[gate.a], value[gate.b]);
  }
  for (int bit = 0; bit < 4; ++bit) {
    if (value[circuit.outputs[bit]] != OutputTruth(box, bit)) return false;
  }
  return true;
}

std::string Name(const Circuit& circuit, int g) {
  return circuit.gates[g].op == Op::Input ? "a" + std::to_string(g + 1) : "t" + std::to_string(g - kInputs + 1);
}

std::string Expression(const Circuit& circuit, const Gate& gate) {
  const std::string a = Name(circuit, gate.a), b = Name(circuit, gate.b);
  switch (gate.op) {
    case Op::And: return a + " & " + b;
    case Op::Or: return a + " | " + b;
    case Op::Xor: return a + " ^ " + b;
    case Op::AndNot: return "AndNot(" + a + ", " + b + ")";
    case Op::Not: return "~" + a;
    case Op::Input: break;
  }
  return "";
}

void Write(std::ofstream& out, const std::array<Circuit, 8>& circuits) {
  int total = 0;
  for (const Circuit& c : circuits) total += c.GateCount();
  out << "// Generated by cipher/generator/make_sbox_circuits.cpp from the S-box tables of\n"
         "// cipher/des_tables.h; do not edit. Regenerate with the build target des_circuits\n"
         "// of a native build tree.\n"
         "//\n"
         "// S-box n as a circuit: a1..a6 are its inputs b1..b6, and output bit k (from 1, most\n"
         "// significant first) is XORed into ok. W is any bitwise type with &, |, ^, ~ and\n"
         "// AndNot(a, b) = a & ~b found by argument-dependent lookup.\n"
         "// Gates, the NOTs counted, the XORs into the outputs not:";
  for (int box = 0; box < 8; ++box) {
    out << (box % 4 == 0 ? "\n//  " : "") << " S" << box + 1 << " " << circuits[box].GateCount() << ",";
  }
  out << "\n//   " << total << " in all.\n"
      << "#pragma once\n\nnamespace vossbar::des::circuits {\n";
  for (int box = 0; box < 8; ++box) {
    const Circuit& c = circuits[box];
    out << "\ntemplate <class W>\ninline void S" << box + 1
        << "(W a1, W a2, W a3, W a4, W a5, W a6, W& o1, W& o2, W& o3, W& o4) {\n";
    for (std::size_t g = kInputs; g < c.gates.size(); ++g) {
      out << "  const W " << Name(c, static_cast<int>(g)) << " = " << Expression(c, c.gates[g]) << ";\n";
    }
    for (int bit = 0; bit < 4; ++bit) out << "  o" << bit + 1 << " ^= " << Name(c, c.outputs[bit]) << ";\n";
    out << "}\n";
  }
  out << "\n}  // namespace vossbar::des::circuits\n";
}

}  // namespace
}  // namespace vossbar::des

int main(int argc, char** argv) {
  using namespace vossbar::des;
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_sbox_circuits OUTPUT [TRIALS]\n");
    return 2;
  }
  const int trials = argc > 2 ? std::atoi(argv[2]) : 6000;
  std::array<Circuit, 8> circuits;
  for (int box = 0; box < 8; ++box) {
    circuits[box] = Search(box, trials);
    if (!Computes(circuits[box], box)) {
      std::fprintf(stderr, "S%d: the circuit found does not compute the table\n", box + 1);
      return 1;
    }
    std::fprintf(stderr, "S%d: %d gates\n", box + 1, circuits[box].GateCount());
  }
  std::ofstream out(argv[1]);
  Write(out, circuits);
  return out ? 0 : 1;
}
