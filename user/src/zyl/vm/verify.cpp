// Checks on a decoded program, the proof of stack depths, and the rewrites that are easiest on stack code.
#include "user/src/zyl/vm/verify.h"

#include <algorithm>
#include <map>

#include "base/try.h"

namespace kovra::zyl::vm {
namespace {

using code::Func;
using code::Ins;
using code::Op;

bool names_slot(Op op) {
    return (op >= Op::Load && op <= Op::LoadRef) || op == Op::KeepType;
}

bool is_valid(const Ins& ins, const Func& func, const code::Program& program) {
    if (names_slot(ins.op))
        return ins.a < func.nlocals;

    const code::TypeDef* type = ins.a < program.types.size() ? &program.types[ins.a] : nullptr;
    switch (ins.op) {
    case Op::Const:
    case Op::CallBuiltin:
    case Op::CallMethod:
    case Op::GetField:
    case Op::SetField:
    case Op::Format:
    case Op::Cast:
    case Op::Panic: return ins.a < program.constants.size();
    case Op::Call:
    case Op::MakeClosure: return ins.a < program.funcs.size();
    case Op::Binary: return ins.a < code::OPERATOR_SYMBOLS.size() && ins.b <= code::COMPOUND;
    case Op::IsVariant: return type && ins.b < code::MAX_VARIANTS;
    case Op::MakeStruct: return type && !type->is_enum && ins.b == type->fields.size();
    case Op::MakeEnum:
        return type && ins.packed_variant() < type->variants.size() &&
               ins.packed_field_count() == type->variants[ins.packed_variant()].fields.size();
    default: return true;
    }
}

std::optional<Flow> follow(const Func& func) {
    const uint32_t end = func.code.size();
    Flow flow{.places = std::vector<Flow::Place>(end + 1)};
    std::vector<uint32_t> unvisited;
    bool consistent = true;

    const auto arrive = [&](uint32_t at, uint64_t depth) {
        Flow::Place& place = flow.places[at];
        if (depth > code::MAX_SLOTS || (place.reached && place.depth != depth && at != end))
            consistent = false;
        if (!std::exchange(place.reached, true) && at != end)
            unvisited.push_back(at);
        place.depth = depth;
        flow.max_depth = std::max(flow.max_depth, place.depth);
    };

    for (arrive(0, 0); consistent && !unvisited.empty();) {
        const uint32_t at = unvisited.back();
        unvisited.pop_back();
        const Ins& ins = func.code[at];
        const code::StackEffect effect = code::stack_effect(ins);
        if (effect.group_pops > flow.places[at].depth)
            continue; // it panics

        const uint32_t below_group = flow.places[at].depth - effect.group_pops;
        const uint64_t kept = below_group - std::min(effect.single_pops, below_group);
        if (jumps(ins.op)) {
            flow.places[ins.a].is_target = true;
            arrive(ins.a, kept);
        }
        if (ins.op != Op::Jump && ins.op != Op::Return && ins.op != Op::Panic)
            arrive(at + 1, kept + effect.pushes);
    }
    return consistent ? std::optional(std::move(flow)) : std::nullopt;
}

// Where paths meet with stacks of different depths, each depth gets a copy of the code that follows, so that every
// instruction is again reached with one depth only. The compiler never makes such code; a file that does gets a bounded
// number of copies.
class DepthSplitter {
public:
    explicit DepthSplitter(const Func& func) : func_(func), end_(func.code.size()) {}

    bool run(Func& split) {
        for (state(0, 0); next_unvisited_ < states_.size(); ++next_unvisited_) {
            if (states_.size() > limit() || !visit(next_unvisited_))
                return false;
        }
        lay_out(split);
        return true;
    }

private:
    static constexpr uint32_t NONE = UINT32_MAX;
    static constexpr uint32_t END = UINT32_MAX - 1;

    struct State {
        uint32_t at;
        uint32_t depth;
        uint32_t target = NONE;   // of its jump
        uint32_t falls_to = NONE; // the state that follows it
        uint32_t index = NONE;    // in the new code
        bool needs_jump = false;  // to the state that follows, which lies elsewhere
    };

    // Every instruction at two depths, and then some. A stack that grows each time round a loop would need no end of
    // them.
    size_t limit() const { return 2 * size_t{end_} + 1024; }

    uint32_t state(uint32_t at, uint64_t depth) {
        if (at >= end_)
            return END;
        const auto [entry, is_new] = ids_.try_emplace({at, static_cast<uint32_t>(depth)}, states_.size());
        if (is_new)
            states_.push_back({at, static_cast<uint32_t>(depth)});
        return entry->second;
    }

    bool visit(uint32_t id) {
        const uint32_t at = states_[id].at;
        const uint32_t depth = states_[id].depth;
        const Ins& ins = func_.code[at];
        const code::StackEffect effect = code::stack_effect(ins);
        if (effect.group_pops > depth)
            return true; // it panics

        const uint32_t below_group = depth - effect.group_pops;
        const uint64_t kept = below_group - std::min(effect.single_pops, below_group);
        if (kept + effect.pushes > code::MAX_SLOTS)
            return false;
        // `state` may grow the list, so each result is kept before it is stored.
        if (jumps(ins.op)) {
            const uint32_t target = state(ins.a, kept);
            states_[id].target = target;
        }
        if (ins.op != Op::Jump && ins.op != Op::Return && ins.op != Op::Panic) {
            const uint32_t follower = state(at + 1, kept + effect.pushes);
            states_[id].falls_to = follower;
        }
        return true;
    }

    // Each state is followed by the one it falls to wherever that is still free, and by a jump to it elsewhere.
    void lay_out(Func& split) {
        std::vector<uint32_t> order;
        for (uint32_t first = 0; first < states_.size(); ++first) {
            for (uint32_t id = first; id < END && states_[id].index == NONE; id = states_[id].falls_to) {
                states_[id].index = 0;
                order.push_back(id);
            }
        }

        uint32_t index = 0;
        for (size_t position = 0; position < order.size(); ++position) {
            State& state = states_[order[position]];
            state.index = index++;
            const uint32_t next = position + 1 < order.size() ? order[position + 1] : END;
            state.needs_jump = state.falls_to != NONE && state.falls_to != next;
            index += state.needs_jump;
        }

        const uint32_t new_end = index;
        const auto index_of = [&](uint32_t id) { return id == END ? new_end : states_[id].index; };
        split.code.clear();
        split.lines.clear();
        for (const uint32_t id : order) {
            const State& state = states_[id];
            Ins ins = func_.code[state.at];
            if (state.target != NONE)
                ins.a = index_of(state.target);
            split.code.push_back(ins);
            split.lines.push_back(func_.lines[state.at]);
            if (state.needs_jump) {
                split.code.push_back({Op::Jump, index_of(state.falls_to)});
                split.lines.push_back(func_.lines[state.at]);
            }
        }
    }

    const Func& func_;
    const uint32_t end_;
    std::vector<State> states_;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> ids_;
    size_t next_unvisited_ = 0;
};

// Rewrites instructions in place; those that are no longer needed become Nop.
class Simplifier {
public:
    Simplifier(Func& func, const Flow& flow) : code_(func.code), places_(flow.places) {
        for (size_t at = 0; at < code_.size(); ++at) {
            const Ins& ins = code_[at];
            if (names_slot(ins.op) && ins.op != Op::Store)
                ++reads_[ins.a];
            if (ins.op == Op::Store && (at == 0 || code_[at - 1].op != Op::Unit))
                kept_[ins.a] = true;
        }
    }

    // Backwards, so that the target of a forward jump is already in its final form.
    void run() {
        for (size_t at = code_.size(); at-- > 0;) {
            if (code_[at].op == Op::Jump)
                shorten_jump(code_[at]);
            else if (code_[at].op == Op::Dup)
                shorten_condition(at);
            else if (code_[at].op == Op::Store)
                bypass_slot(at);
        }
    }

private:
    // The instruction at `at`, if the only way to it is from the one before.
    Ins* straight(size_t at) { return at < code_.size() && !places_[at].is_target ? &code_[at] : nullptr; }
    static bool is_test(const Ins* ins) { return ins && (ins->op == Op::JumpIf || ins->op == Op::JumpIfNot); }
    const Ins* target_of(const Ins& jump) const { return jump.a < code_.size() ? &code_[jump.a] : nullptr; }

    void shorten_jump(Ins& jump) {
        if (const Ins* target = target_of(jump); target && (target->op == Op::Jump || target->op == Op::Return))
            jump = *target;
    }

    // In `if a && b`, a false `a` is carried to a second test that is bound to fail too.
    void shorten_condition(size_t at) {
        Ins* test = straight(at + 1);
        Ins* pop = straight(at + 2);
        if (!is_test(test) || !pop || pop->op != Op::Pop || !is_test(target_of(*test)) || test->a <= at + 2)
            return;

        const Ins& second = code_[test->a];
        code_[at] = {test->op, second.op == test->op ? second.a : test->a + 1};
        *test = *pop = {Op::Nop};
    }

    // Patterns pass each value through a slot that is read once, at once, or never.
    void bypass_slot(size_t at) {
        Ins& store = code_[at];
        Ins* load = straight(at + 1);
        const bool ends_unpack = at > 0 && code_[at - 1].op == Op::Store;
        if (reads_[store.a] == 1 && load && *load == Ins{Op::Load, store.a, code::SHARE} && !ends_unpack &&
            places_[at].depth > 0)
            store = *load = {Op::Nop};
        else if (reads_[store.a] == 0 && !kept_.contains(store.a) && at > 0 && code_[at - 1].op == Op::Unit)
            store = {Op::Pop};
    }

    std::vector<Ins>& code_;
    const std::vector<Flow::Place>& places_;
    std::map<uint32_t, uint32_t> reads_; // by slot
    // Slots that are given a value other than unit: one that nothing reads may still be kept there (a RefCell's
    // guard, until its statement ends), and the unit stored later ends that.
    std::map<uint32_t, bool> kept_;
};

void drop_nops(Func& func) {
    std::vector<uint32_t> moved_to;
    size_t kept = 0;
    for (size_t at = 0; at < func.code.size(); ++at) {
        moved_to.push_back(kept);
        if (func.code[at].op != Op::Nop) {
            func.lines[kept] = func.lines[at];
            func.code[kept++] = func.code[at];
        }
    }
    moved_to.push_back(kept);

    func.code.resize(kept);
    func.lines.resize(kept);
    for (Ins& ins : func.code) {
        if (jumps(ins.op))
            ins.a = moved_to[ins.a];
    }
}

} // namespace

bool operands_are_valid(const code::Program& program) {
    if (!std::ranges::starts_with(program.types, code::builtin_types()) || program.main >= program.funcs.size())
        return false;
    if (std::ranges::any_of(program.methods, [&](const auto& entry) { return entry.func >= program.funcs.size(); }))
        return false;
    if (std::ranges::any_of(program.seen, [&](const auto& entry) { return entry.func >= program.funcs.size(); }))
        return false;

    // Compiled code stores each part that it unpacks, so the size of the file bounds the work of loading it.
    constexpr int64_t SPARE_PARTS = 1 << 16;
    int64_t parts_allowed = SPARE_PARTS;
    for (const Func& func : program.funcs) {
        if (func.nlocals > code::MAX_SLOTS)
            return false;
        for (const Ins& ins : func.code) {
            if (!is_valid(ins, func, program))
                return false;
            parts_allowed += ins.op == Op::Unpack ? -int64_t{ins.a} : 1;
        }
    }
    return parts_allowed >= 0;
}

std::optional<Flow> prepare(Func& func, bool always_share) {
    func.lines.resize(func.code.size());
    for (Ins& ins : func.code) {
        if (jumps(ins.op))
            ins.a = std::min<size_t>(ins.a, func.code.size());
        if (always_share && ins.op == Op::Load)
            ins.b = code::SHARE;
    }

    std::optional<Flow> followed = follow(func);
    if (!followed) {
        Func split = func;
        if (!DepthSplitter(func).run(split))
            return std::nullopt;
        func = std::move(split);
        followed = follow(func);
    }
    const Flow original = TRY(std::move(followed));
    Simplifier(func, original).run();
    drop_nops(func);
    return follow(func);
}

} // namespace kovra::zyl::vm
