// Translates stack bytecode into steps. The operand stack is simulated: a local or a constant that is pushed costs no
// step, but is remembered and named by the step that consumes it, and a result goes straight to the local that would
// have been stored into next. Wherever paths meet, each stack entry lies in the register of its own depth.
#include <algorithm>
#include <map>
#include <ranges>

#include "base/scope.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/image.h"
#include "user/src/zyl/vm/verify.h"

namespace kovra::zyl::vm {
namespace {

using code::Ins;
using code::Op;
using code::Operator;

// A `Copy` type whose values have fields, which a plain read copies.
bool has_copy_fields(const code::TypeDef& type) {
    const auto has_fields = [](const auto& owner) { return !owner.fields.empty(); };
    return type.copy && (has_fields(type) || std::ranges::any_of(type.variants, has_fields));
}

// An array or tuple that is `Copy` when its parts are.
bool may_make_copy(const code::Ins& ins) {
    return (ins.op == Op::MakeList && ins.b == code::MAY_BE_COPY) ||
           (ins.op == Op::Repeat && ins.a == code::MAY_BE_COPY) ||
           (ins.op == Op::MakeTuple && ins.b == code::MAY_BE_COPY);
}

// The tables that all functions share.
class Builder {
public:
    explicit Builder(code::Program program) : image{.program = std::move(program)} {
        for (const code::Constant& constant : image.program.constants) {
            add_constant(std::visit(base::Overloaded{[](const std::string& text) { return V(std::string_view(text)); },
                                                     [](auto number) { return V(number); }},
                                    constant));
        }
        unit = add_constant(V());
    }

    static Operand constant_operand(size_t index) { return ~static_cast<Operand>(index); }
    const V* constant(Operand operand) const { return operand < 0 ? &image.constants[~operand] : nullptr; }

    Operand add_constant(V value) {
        image.constants.push_back(std::move(value));
        return constant_operand(image.constants.size() - 1);
    }

    uint32_t selector(const Ins& call) {
        const auto [entry, is_new] = selectors_.try_emplace({call.op, call.a}, image.selectors.size());
        if (is_new) {
            const std::string_view text = image.const_str(call.a);
            // "Trait::name", a method called by its trait's path, has no hint.
            const bool by_trait = text.substr(text.find(':') + 1).starts_with(':');
            const auto hinted = call.op == Op::CallMethod && !by_trait ? base::split_once(text, ":") : std::nullopt;
            const auto [name, hint] = hinted.value_or(base::TextPair(text, ""));
            const bool library_own = hint == code::LIBRARY_OWN;
            const bool ambiguous = hint == code::AMBIGUOUS;
            Selector& made =
                image.selectors.emplace_back(std::string(name), std::string(library_own || ambiguous ? "" : hint));
            made.library_own = library_own;
            made.ambiguous = ambiguous;
            if (call.op == Op::CallMethod && !library_own)
                made.by_kind = library_methods(name);
        }
        return entry->second;
    }

    std::vector<Selector::Listed> library_methods(std::string_view name) const {
        std::vector<Selector::Listed> found;
        for (const code::Method& method : image.program.methods) {
            if (method.method == name && !std::ranges::contains(image.program.types, method.type, &code::TypeDef::name))
                found.push_back({method.type, method.func});
        }
        return found;
    }

    uint32_t format_template(uint32_t constant) {
        const auto [entry, is_new] = templates_.try_emplace(constant, image.templates.size());
        if (is_new)
            image.templates.emplace_back(image.const_str(constant));
        return entry->second;
    }

    Image image;
    Operand unit;
    const bool has_copy_values = std::ranges::any_of(image.program.types, has_copy_fields) ||
                                 std::ranges::any_of(image.program.funcs, [](const code::Func& func) {
                                     return std::ranges::any_of(func.code, may_make_copy);
                                 });

private:
    std::map<std::pair<Op, uint32_t>, uint32_t> selectors_;
    std::map<uint32_t, uint32_t> templates_;
};

// The action that lies as far behind `first_action` as `op` lies behind `first_op`.
Action action_for(Operator op, Operator first_op, Action first_action) {
    return Action(std::to_underlying(first_action) + std::to_underlying(op) - std::to_underlying(first_op));
}

Action jump_for(Operator comparison) {
    return action_for(comparison, Operator::Equal, Action::JumpIfEqual);
}

class Translator {
public:
    Translator(Builder& builder, const code::Func& func, const Flow& flow)
        : builder_(builder), image_(builder.image), func_(func), flow_(flow) {}

    void run() {
        const uint32_t first_step = image_.steps.size();
        const uint32_t end = func_.code.size();
        while (next_ < end) {
            if (arrive())
                translate(func_.code[next_++]);
            else
                ++next_;
        }
        if (arrive())
            emit({.action = Action::Return, .left = builder_.unit});

        link(first_step);
        const uint32_t registers = func_.nlocals + flow_.max_depth;
        forward_moves(first_step, registers);
        join_gets_to_their_tests(first_step, registers);
        const bool any_arity = func_.name.starts_with(code::LIBRARY_FUNCTION);
        image_.routines.push_back({first_step, registers, any_arity ? ANY_ARITY : func_.arity});
    }

private:
    // A value on the simulated stack: where it is, and the step that will make it the script's own if it is kept.
    struct Entry {
        Operand source;
        Action fetch = Action::Move;
    };

    // Only the top of the stack is remembered, which keeps every search through it short.
    static constexpr size_t MAX_PENDING = 16;

    // The stack.

    Operand home(uint32_t depth) const { return func_.nlocals + depth; }
    Operand home_of(const Entry& entry) const { return home(depth_ - (pending_.data() + pending_.size() - &entry)); }
    Action fetch_for(uint32_t sharing) const {
        return sharing != code::SHARE && builder_.has_copy_values ? Action::Copy : Action::Move;
    }

    void fetch_into(Operand destination, Entry entry) {
        if (entry.source != destination || entry.fetch != Action::Move)
            emit({.action = entry.fetch, .result = destination, .left = entry.source});
    }

    void bring_home(Entry& entry) {
        fetch_into(home_of(entry), entry);
        entry = {home_of(entry)};
    }

    void bring_home_if(auto must_move) {
        for (Entry& entry : pending_) {
            if (must_move(entry))
                bring_home(entry);
        }
    }

    void bring_all_home() {
        for (Entry& entry : pending_)
            bring_home(entry);
    }

    // A remembered local must be read before it is overwritten, and a copy made before its original can change.
    void before_writing(Operand first, uint32_t count = 1) {
        bring_home_if([&](const Entry& entry) { return static_cast<uint32_t>(entry.source - first) < count; });
    }

    void before_side_effects() {
        bring_home_if([](const Entry& entry) { return entry.fetch == Action::Copy; });
    }

    // The unit of an `if` that is used as a statement need not be carried to the Pop that awaits it.
    void before_going_to(uint32_t target) {
        const bool top_is_dropped = target == func_.code.size() || func_.code[target].op == Op::Pop;
        bring_home_if([&](const Entry& entry) { return !top_is_dropped || &entry != &pending_.back(); });
    }

    void push(Entry entry) {
        if (pending_.size() == MAX_PENDING) {
            bring_home(pending_.front());
            pending_.erase(pending_.begin());
        }
        pending_.push_back(entry);
        ++depth_;
    }

    Entry pop() {
        if (depth_ == 0)
            return {builder_.unit};
        --depth_;
        if (pending_.empty())
            return {home(depth_)};

        const Entry top = pending_.back();
        pending_.pop_back();
        return top;
    }

    // For a step that only looks at the value.
    Operand pop_borrowed() { return pop().source; }

    // For a step that may keep the value, change it or hand it on.
    Operand pop_owned() {
        if (!pending_.empty() && pending_.back().fetch != Action::Move)
            bring_home(pending_.back());
        return pop_borrowed();
    }

    Step with_group(Step step, uint32_t count, Operand (Translator::*pop_one)() = &Translator::pop_owned) {
        step.position = image_.operands.size();
        step.count = count;
        image_.operands.resize(step.position + count);
        while (count-- > 0)
            image_.operands[step.position + count] = (this->*pop_one)();
        return step;
    }

    // Emission.

    // Notes where instruction `next_` begins, and tells whether it can be reached.
    bool arrive() {
        const Flow::Place& place = flow_.places[next_];
        if (place.is_target) {
            if (falls_through_)
                before_going_to(next_);
            pending_.clear();
            depth_ = place.depth;
            drop_jump_to_here();
            // Another way here may have left values in any of them.
            written_homes_.assign(flow_.max_depth, true);
        }
        first_steps_.resize(next_ + 1, image_.steps.size());
        line_ = next_ < func_.lines.size() ? func_.lines[next_] : 0;
        falls_through_ = place.reached;
        return place.reached;
    }

    void drop_jump_to_here() {
        auto& steps = image_.steps;
        if (next_ == 0 || steps.size() == first_steps_.front() || steps.back().action != Action::Jump ||
            steps.back().index != next_)
            return;

        steps.pop_back();
        image_.lines.pop_back();
        for (size_t at = first_steps_.size(); at-- > 0 && first_steps_[at] > steps.size();)
            first_steps_[at] = steps.size();
    }

    // The instruction `ahead` places on, if it is an `op` and no jump leads to it.
    const Ins* upcoming(Op op, uint32_t ahead = 0) const {
        const size_t at = size_t{next_} + ahead;
        const bool straight = at < func_.code.size() && !flow_.places[at].is_target;
        return straight && func_.code[at].op == op ? &func_.code[at] : nullptr;
    }

    // Takes that next instruction over.
    const Ins* absorb(Op op) {
        const Ins* ins = upcoming(op);
        next_ += ins != nullptr;
        return ins;
    }

    void emit(Step step) {
        note_written(step.result, step.action == Action::Unpack ? step.count : 1);
        if (step.action == Action::Swap)
            note_written(step.left, 1);
        image_.steps.push_back(step);
        image_.lines.push_back(line_);
    }

    void note_written(Operand first, uint32_t count) {
        written_homes_.resize(flow_.max_depth, false);
        for (Operand place = std::max(first, home(0)); place < first + Operand(count); ++place) {
            if (const size_t depth = place - home(0); depth < written_homes_.size())
                written_homes_[depth] = true;
        }
    }

    // A value that the stack no longer holds would stay in its register until another came there, and a RefCell's
    // guard with it; so the registers that no entry of the stack uses, and that a step has written since the last
    // release, are emptied. The entries below the remembered ones lie in their own.
    void release_stack() {
        for (uint32_t depth = depth_ - pending_.size(); depth < written_homes_.size(); ++depth) {
            const Operand place = home(depth);
            const bool in_use = std::ranges::contains(pending_, place, &Entry::source);
            if (written_homes_[depth] && !in_use) {
                image_.steps.push_back({.action = Action::Move, .result = place, .left = builder_.unit});
                image_.lines.push_back(line_);
                written_homes_[depth] = false;
            }
        }
    }

    void emit_last(Step step) {
        emit(step);
        falls_through_ = false;
    }

    void emit_jump(Step step, uint32_t target) {
        before_going_to(target);
        step.index = target;
        emit(step);
    }

    void emit_effect(Step step) {
        before_side_effects();
        emit(step);
    }

    // Emits a step that yields a value.
    void produce(Step step, Action fetch = Action::Move) {
        if (const Ins* store = absorb(Op::Store)) {
            step.result = store->a;
            before_writing(step.result);
            emit(step);
            fetch_into(step.result, {step.result, fetch});
        } else {
            step.result = home(depth_);
            emit(step);
            push({step.result, fetch});
        }
    }

    void produce_by_call(Step step) {
        before_side_effects();
        produce(step);
    }

    // Turns the targets from instructions into steps, skipping over jumps that only lead to another.
    void link(uint32_t first_step) {
        const auto steps = std::span(image_.steps).subspan(first_step);
        for (Step& step : steps) {
            if (step.action >= Action::Jump)
                step.index = first_steps_[step.index];
        }
        for (Step& step : std::views::reverse(steps)) {
            if (step.action >= Action::Jump && image_.steps[step.index].action == Action::Jump)
                step.index = image_.steps[step.index].index;
        }
        for (uint32_t at = first_step; at < image_.steps.size(); ++at)
            repeat_loop_test(at);
    }

    // A loop ends by jumping back to its test. Doing the opposite test right there saves a step in every turn. The
    // test may leave the loop for the step after that jump, or for where a jump standing there would go, as the end
    // of an inner loop that is the last thing in an outer one does.
    void repeat_loop_test(uint32_t at) {
        const auto& steps = image_.steps;
        const uint32_t head = steps[at].index;
        if (steps[at].action != Action::Jump || steps[head].action < Action::Jump)
            return;
        const uint32_t exit = steps[head].index;
        const bool exit_follows = exit == at + 1 || (at + 1 < steps.size() && steps[at + 1].action == Action::Jump &&
                                                     steps[at + 1].index == exit);
        if (!exit_follows)
            return;

        Step test = image_.steps[head];
        if (test.action == Action::IterNext) {
            test.action = Action::IterAgain;
        } else if (test.action >= Action::JumpIfEqual && test.action <= Action::JumpIfGreaterOrEqual) {
            test.negated = !test.negated;
        } else {
            return;
        }
        test.index = head + 1;
        image_.steps[at] = test;
        image_.lines[at] = image_.lines[head];
    }

    // Moves that only hand a register on. `v[i] += x` keeps its list and position in hidden locals, and the stack
    // code stores many a value in a local that is read once just after: where only the straight run of steps after
    // the Move reads its copy, and nothing in that run changes the original, they can read the original and the
    // Move goes.

    // The registers that a step writes, as a range; an empty one for none.
    static std::pair<Operand, uint32_t> written(const Step& step) {
        if (step.action == Action::Unpack)
            return {step.result, step.count};
        if (yields_value(step.action) || step.action == Action::StoreCell || step.action == Action::IterNext ||
            step.action == Action::IterAgain)
            return {step.result, 1};
        return {0, 0};
    }

    static bool writes(const Step& step, Operand target) {
        const auto [first, count] = written(step);
        return static_cast<uint32_t>(target - first) < count || (step.action == Action::Swap && step.left == target);
    }

    // The operands that the step only reads, which may be renamed. `result` is one for SetIndex alone.
    template <typename Each>
    void each_read(Step& step, Each each) {
        each(step.left);
        each(step.right);
        if (step.action == Action::SetIndex)
            each(step.result);
        if (step.action != Action::Unpack && step.count > 0) { // a field's step keeps its position there
            for (Operand& operand : std::span(image_.operands).subspan(step.position, step.count))
                each(operand);
        }
    }

    // Whether `result` is read in a way that cannot be renamed.
    static bool reads_result_in_place(const Step& step) {
        return step.action == Action::Swap || step.action == Action::StoreCell ||
               !(written(step).second > 0 || step.action == Action::SetIndex);
    }

    // How often each register of the function is read, and which of its steps a jump leads to.
    struct Uses {
        std::vector<uint32_t> reads;
        std::vector<bool> is_target; // by position from the function's first step
    };

    Uses uses(uint32_t first_step, uint32_t registers) {
        auto& steps = image_.steps;
        Uses found{std::vector<uint32_t>(registers), std::vector<bool>(steps.size() - first_step + 1)};
        // An operand that is no register (a constant, or what a step leaves unused) is not counted.
        const auto count_read = [&](Operand operand) {
            if (operand >= 0 && static_cast<uint32_t>(operand) < registers)
                ++found.reads[operand];
        };
        for (uint32_t at = first_step; at < steps.size(); ++at) {
            each_read(steps[at], count_read);
            if (reads_result_in_place(steps[at]))
                count_read(steps[at].result);
            if (steps[at].action >= Action::Jump)
                found.is_target[steps[at].index - first_step] = true;
        }
        return found;
    }

    void forward_moves(uint32_t first_step, uint32_t registers) {
        auto& steps = image_.steps;
        auto [reads, is_target] = uses(first_step, registers);

        for (uint32_t at = first_step; at < steps.size();) {
            if (!forward_move(at, first_step, reads, is_target)) {
                ++at;
                continue;
            }
            steps.erase(steps.begin() + at);
            image_.lines.erase(image_.lines.begin() + at);
            is_target.erase(is_target.begin() + (at - first_step));
            for (Step& step : std::span(steps).subspan(first_step)) {
                if (step.action >= Action::Jump && step.index > at)
                    --step.index;
            }
        }
    }

    // Renames the reads of the Move's copy after it, if all of them can be.
    bool forward_move(uint32_t at, uint32_t first_step, std::vector<uint32_t>& reads,
                      const std::vector<bool>& is_target) {
        constexpr uint32_t MAX_RUN = 64;

        const Step& move = image_.steps[at];
        const Operand copy = move.result;
        const Operand original = move.left;
        const auto is_register = [&](Operand operand) {
            return operand >= 0 && static_cast<size_t>(operand) < reads.size();
        };
        if (move.action != Action::Move || !is_register(original) || !is_register(copy) || copy == original ||
            reads[copy] == 0)
            return false;

        std::vector<uint32_t> readers;
        uint32_t found = 0;
        const uint32_t end = std::min<uint32_t>(image_.steps.size(), at + 1 + MAX_RUN);
        for (uint32_t next = at + 1; next < end && !is_target[next - first_step]; ++next) {
            Step& step = image_.steps[next];
            if (step.result == copy && reads_result_in_place(step))
                return false;

            uint32_t here = 0;
            each_read(step, [&](Operand operand) { here += operand == copy; });
            if (here > 0) {
                readers.push_back(next);
                found += here;
            }
            if (found == reads[copy] || writes(step, copy) || writes(step, original) || step.action >= Action::Jump)
                break;
        }
        if (found != reads[copy])
            return false;

        for (const uint32_t reader : readers) {
            each_read(image_.steps[reader], [&](Operand& operand) {
                if (operand == copy)
                    operand = original;
            });
        }
        reads[original] += found;
        reads[copy] = 0;
        return true;
    }

    // `if let Some(value) = map.get(key)` asks for an Option only to take it apart at once. Where nothing else reads
    // it, and nothing jumps between the three steps, the lookup can do without it (Action::CallGet).
    void join_gets_to_their_tests(uint32_t first_step, uint32_t registers) {
        auto& steps = image_.steps;
        const auto [reads, is_target] = uses(first_step, registers);
        const V::Shape some{V::Enum, code::OPTION, code::SOME};
        for (uint32_t at = first_step; at + 2 < steps.size(); ++at) {
            Step& get = steps[at];
            const Step& test = steps[at + 1];
            const Step& take = steps[at + 2];
            const Operand option = get.result;
            if (get.action == Action::CallMethod && get.count == 1 && image_.selectors[get.index].name == "get" &&
                option >= 0 && static_cast<uint32_t>(option) < registers && reads[option] == 2 &&
                test.action == Action::JumpUnlessVariant && test.left == option && test.shape.matches(some) &&
                take.action == Action::Unpack && take.left == option && take.count == 1 &&
                !is_target[at + 1 - first_step] && !is_target[at + 2 - first_step])
                get.action = Action::CallGet;
        }
    }

    // Instructions.

    // A step with two operands; the right one lies on top.
    Step on_two(Action action, bool keeps_left = false, bool keeps_right = false) {
        const Operand right = keeps_right ? pop_owned() : pop_borrowed();
        return {.action = action, .left = keeps_left ? pop_owned() : pop_borrowed(), .right = right};
    }

    void store(Operand slot) {
        const Entry value = pop();
        before_writing(slot);
        fetch_into(slot, value);
    }

    void change_local(Action action, Operand slot, Operand value) {
        before_writing(slot);
        emit_effect({.action = action, .result = slot, .left = value});
    }

    void duplicate() {
        const bool empty = depth_ == 0;
        const Entry top{pop_owned()};
        if (!empty)
            push(top);
        push(top);
    }

    void swap() {
        if (depth_ < 2)
            return;
        bring_all_home();
        emit({.action = Action::Swap, .result = home(depth_ - 1), .left = home(depth_ - 2)});
    }

    void binary(Operator op, uint32_t compound) {
        Step step = on_two(op <= Operator::Remainder ? action_for(op, Operator::Add, Action::Add) : Action::Binary);
        step.op = op;
        step.index = compound;
        const Ins* test = !is_comparison(op)     ? nullptr
                          : upcoming(Op::JumpIf) ? absorb(Op::JumpIf)
                                                 : absorb(Op::JumpIfNot);
        if (!test)
            return produce(step);

        step.negated = test->op == Op::JumpIfNot;
        step.action = jump_for(step.op);
        emit_jump(step, test->a);
    }

    // Character literals and negative numbers arrive as an operation on a constant.
    void cast(CastTarget target) {
        const Operand operand = pop_owned();
        const V* constant = builder_.constant(operand);
        Result<V> converted = constant ? vm::cast(*constant, target) : panic("");
        if (converted)
            push({builder_.add_constant(std::move(*converted))});
        else
            produce({.action = Action::Cast, .cast = target, .left = operand});
    }

    void negate() {
        const Operand operand = pop_borrowed();
        const V* constant = builder_.constant(operand);
        if (auto negated = constant ? vm::negate(*constant) : Result<V>(std::unexpect); negated)
            push({builder_.add_constant(std::move(*negated))});
        else
            produce({.action = Action::Neg, .left = operand});
    }

    void is_variant(V::Shape shape) {
        Step step{.action = Action::IsVariant, .left = pop_borrowed(), .shape = shape};
        const Ins* test = absorb(Op::JumpIfNot);
        if (!test)
            return produce(step);
        step.action = Action::JumpUnlessVariant;
        emit_jump(step, test->a);
    }

    void make_record(V::Shape shape, uint32_t count, uint32_t copy_flag = 0) {
        if (count == 0)
            return push({builder_.add_constant(V::record(shape, 0))});

        const bool is_copy =
            shape.kind() != V::Fn && shape.kind() != V::Tuple && image_.program.types[shape.type()].copy;
        const V::Shape made = shape.with(V::Shape::IS_COPY, is_copy);
        produce(with_group({.action = Action::MakeRecord, .index = copy_flag, .shape = made}, count));
    }

    void make_range(uint32_t flags) {
        Step step{.action = Action::MakeRange, .index = flags};
        step.right = flags & code::RANGE_HAS_END ? pop_borrowed() : builder_.add_constant(V());
        step.left = flags & code::RANGE_HAS_START ? pop_borrowed() : builder_.add_constant(V(0));
        produce(step);
    }

    void set_index() {
        const Operand element = pop_owned();
        Step step = on_two(Action::SetIndex, true);
        step.result = element;
        emit_effect(step);
    }

    void iter_next(uint32_t when_done) {
        const Step step{.action = Action::IterNext, .left = pop_borrowed(), .index = when_done};
        bring_all_home();
        produce(step);
    }

    // The stores that follow usually fill consecutive locals, last first, and then the parts can go there directly.
    void unpack(uint32_t count, uint32_t flags) {
        Step step{.action = Action::Unpack, .left = pop_owned(), .index = flags, .count = count};
        const Ins* first = upcoming(Op::Store);
        uint32_t stores = 0;
        while (stores < count && upcoming(Op::Store, stores) && upcoming(Op::Store, stores)->a + stores == first->a)
            ++stores;

        if (count > 0 && stores == count) {
            step.result = first->a + 1 - count;
            before_writing(step.result, count);
            next_ += count;
        } else {
            bring_all_home();
            pending_.clear();
            step.result = home(depth_);
            depth_ += count;
        }
        emit(step);
    }

    void call_on_value(Step step, uint32_t count) {
        step = with_group(step, count);
        step.left = pop_owned();
        produce_by_call(step);
    }

    void translate(const Ins& ins) {
        if (code::stack_effect(ins).group_pops > depth_)
            return emit_last(
                {.action = Action::Panic, .left = builder_.add_constant(V("bozuk bayt kodu (yığın boşaldı)"))});

        const auto [op, a, b] = ins;
        const auto slot = static_cast<Operand>(a);
        switch (op) {
        case Op::Const: {
            const Operand constant = Builder::constant_operand(a);
            return push({constant, builder_.constant(constant)->is(V::Str) ? Action::NewText : Action::Move});
        }
        case Op::Unit: return push({builder_.unit});
        case Op::True:
        case Op::False: return push({builder_.add_constant(V(op == Op::True))});
        case Op::Load: return push({slot, fetch_for(b)});
        case Op::LoadRef: return push({slot});
        case Op::LoadCell: return produce({.action = Action::LoadCell, .left = slot}, fetch_for(b));
        case Op::Store: return store(slot);
        case Op::StoreCell: return change_local(Action::StoreCell, slot, pop_owned());
        case Op::BoxLocal: return change_local(Action::BoxLocal, slot, slot);
        case Op::Deref: return produce({.action = Action::Deref, .left = pop_owned()}, fetch_for(code::COPY));
        case Op::StoreRef: return emit_effect(on_two(Action::StoreRef, false, true));
        case Op::Pop: return static_cast<void>(pop());
        case Op::Dup: return duplicate();
        case Op::Swap: return swap();

        case Op::Binary: return binary(static_cast<Operator>(a), b);
        case Op::Neg: return negate();
        case Op::Not: return produce({.action = Action::Not, .left = pop_borrowed()});
        case Op::Cast: return cast(cast_target(image_.const_str(a)));
        case Op::KeepType:
            return produce(
                {.action = Action::Cast, .cast = CastTarget::like_local_type(), .left = pop_owned(), .right = slot});
        case Op::IsVariant: return is_variant({V::Enum, a, b});

        case Op::Jump: before_going_to(a); return emit_last({.action = Action::Jump, .index = a});
        case Op::JumpIf: return emit_jump({.action = Action::JumpIf, .left = pop_borrowed()}, a);
        case Op::JumpIfNot: return emit_jump({.action = Action::JumpIfNot, .left = pop_borrowed()}, a);
        case Op::IterStart: return produce({.action = Action::IterStart, .left = pop_owned()});
        case Op::IterNext: return iter_next(a);
        case Op::Return: return emit_last({.action = Action::Return, .left = pop_owned()});
        case Op::Try: return produce({.action = Action::Try, .left = pop_owned()});
        case Op::Panic: return emit_last({.action = Action::Panic, .left = Builder::constant_operand(a)});

        case Op::Call: return produce_by_call(with_group({.action = Action::Call, .index = a}, b));
        case Op::CallValue: return call_on_value({.action = Action::CallValue}, a);
        case Op::CallMethod: return call_on_value({.action = Action::CallMethod, .index = builder_.selector(ins)}, b);
        case Op::CallBuiltin:
            return produce_by_call(with_group({.action = Action::CallBuiltin, .index = builder_.selector(ins)}, b));
        case Op::Format:
            return produce_by_call(with_group({.action = Action::Format, .index = builder_.format_template(a)}, b,
                                              &Translator::pop_borrowed));
        case Op::Print: return emit({.action = Action::Print, .left = pop_borrowed(), .index = a});

        case Op::GetField: return produce({.action = Action::GetField, .left = pop_owned(), .index = a}, fetch_for(b));
        case Op::SetField: {
            Step step = on_two(Action::SetField, true, true);
            step.index = a;
            return emit_effect(step);
        }
        // An element taken as itself may be changed through (`q[1][0] = 9`), so a copy of its list that is still on
        // the way to its local is made first.
        case Op::Index: return produce(on_two(Action::Index, a == code::SHARE), fetch_for(a));
        case Op::SetIndex: return set_index();
        case Op::Unpack: return unpack(a, b);

        case Op::MakeStruct: return make_record({V::Struct, a}, b);
        case Op::MakeEnum: {
            const bool may_be_copy = a == code::OPTION || a == code::RESULT;
            return make_record({V::Enum, a, ins.packed_variant()}, ins.packed_field_count(),
                               may_be_copy ? code::MAY_BE_COPY : 0);
        }
        case Op::MakeTuple: return make_record(V::Tuple, a, b);
        case Op::MakeClosure: return make_record({V::Fn, a}, b);
        case Op::MakeList: return produce(with_group({.action = Action::MakeList, .index = b}, a));
        case Op::MakeRange: return make_range(a);
        case Op::Repeat: {
            Step step = on_two(Action::Repeat);
            step.index = a;
            return produce(step);
        }

        case Op::Release: return release_stack();
        case Op::Nop: return;
        }
    }

    Builder& builder_;
    Image& image_;
    const code::Func& func_;
    const Flow& flow_;

    uint32_t next_ = 0; // the next instruction to translate
    uint32_t line_ = 0;
    bool falls_through_ = false;
    uint32_t depth_ = 0;
    std::vector<Entry> pending_;        // the top of the stack; all below it lies in its home register
    std::vector<bool> written_homes_;   // by depth: the registers that may hold a value the stack has let go of
    std::vector<uint32_t> first_steps_; // of each instruction so far
};

} // namespace

std::optional<Image> load(code::Program program) {
    if (!operands_are_valid(program))
        return std::nullopt;

    Builder builder(std::move(program));
    for (code::Func& func : builder.image.program.funcs) {
        const Flow flow = TRY(prepare(func, !builder.has_copy_values));
        Translator(builder, func, flow).run();
        func = {.name = std::move(func.name)};
    }
    std::ranges::reverse(builder.image.constants);
    builder.image.has_copy_values = builder.has_copy_values;
    return std::move(builder.image);
}

} // namespace kovra::zyl::vm
