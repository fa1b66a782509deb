// The machine's inner loop. It does the common cases of the common steps itself, with its state in processor
// registers, and leaves every other case to Vm::perform and Vm::method.
#include "base/try.h"
#include "user/src/zyl/vm/arithmetic.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

#define HOT [[gnu::always_inline]] inline

namespace kovra::zyl::vm {

using code::Operator;

namespace {

// Puts arguments into a new frame. Missing ones stay unit and surplus ones are dropped.
class Filler {
public:
    Filler(V* registers, size_t count) : next_(registers), end_(registers + count) {}

    HOT void add(const V& value) {
        if (next_ != end_)
            std::construct_at(next_++, value);
    }

private:
    V* next_;
    V* end_;
};

[[clang::preserve_most, gnu::noinline]] void grow(std::vector<V>& registers, size_t count) {
    registers.resize(count);
}

// What `?` returns at once.
bool is_failure(const V& value) {
    return value.is_variant(code::OPTION, code::NONE) || value.is_variant(code::RESULT, code::ERR);
}

} // namespace

// Fails at the depth limit.
HOT Vm::Frame* Vm::enter(uint32_t func) {
    if (at_depth_limit()) [[unlikely]]
        return nullptr;

    Frame* frame = ++top_;
    frame->routine = image_.routines.data() + func;
    if (frame->registers.size() < frame->routine->registers) [[unlikely]]
        grow(frame->registers, frame->routine->registers);
    return frame;
}

HOT void Vm::leave() {
    for (V& value : std::span(top_->registers.data(), top_->routine->registers))
        value.reset();
    --top_;
}

// The state of the inner loop.
class Vm::Interpreter {
public:
    // Runs from `step` on. Returns the step that has failed, or that ends the function which native code called.
    // Each handler ends by jumping to the next, so the processor has a branch to predict for each action.
    HOT static Step* run(Vm& vm, Step* step, Operands frame) {
        static constexpr auto HANDLERS = []<size_t... action>(std::index_sequence<action...>) {
            return std::array{&handle<static_cast<Action>(action)>...};
        }(std::make_index_sequence<ACTION_COUNT>());
        [[clang::musttail]] return HANDLERS.data()[std::to_underlying(step->action)](vm, step, frame);
    }

private:
    HOT Interpreter(Vm& vm, Step* next, Operands frame) : vm_(vm), frame_(frame), next_(next) {}

    // Each on a line of the instruction cache of its own, so that where the linker happens to put them does not change
    // how fast the loop runs.
    template <Action action>
    [[gnu::aligned(64)]] static Step* handle(Vm& vm, Step* step, Operands frame) {
        Interpreter state(vm, step + 1, frame);
        if (state.quickly(action, *step)) [[likely]]
            [[clang::musttail]] return run(vm, state.next_, state.frame_);
        if constexpr (action == Action::Return) // to native code, as every closure of an adapter does
            return step;
        [[clang::musttail]] return handle_any_case<action>(vm, step, frame);
    }

    template <Action action>
    [[gnu::noinline]] static Step* handle_any_case(Vm& vm, Step* step, Operands frame) {
        Interpreter state(vm, step + 1, frame);
        if (!state.generally(action, *step))
            return step;
        [[clang::musttail]] return run(vm, state.next_, frame);
    }

    // False ends the run of the inner loop.
    HOT bool generally(Action action, Step& step) {
        if (action >= Action::IterNext) // `quickly` walks the plain ones
            return pull_lazily(step);
        if (action == Action::Return || (action == Action::Try && is_failure(deref(frame_[step.left]))))
            return false;
        if (action == Action::HeapUsedUp) {
            vm_.trap_ = panic(HEAP_USED_UP).error();
            return false;
        }
        vm_.performing_ = {&step, vm_.top_};
        // A map is indexed here rather than with the lists, whose step would otherwise need more registers.
        if (action == Action::Index) {
            if (const V* value = map_value(frame_[step.left], frame_[step.right]))
                return set(step, *value);
        }

        const bool calls_method = action == Action::CallMethod || action == Action::CallGet;
        auto outcome = calls_method ? call_method(step) : vm_.perform(step, frame_);
        if (!outcome) [[unlikely]] {
            vm_.trap_ = std::move(outcome.error());
            return false;
        }
        if (action >= Action::Jump)
            return jump_if(outcome->is_true() != step.negated, step);
        return !yields_value(action) || set(step, std::move(*outcome));
    }

    // Once a built-in method has been found for this kind of receiver, most calls can go straight to it.
    HOT Result<V> call_method(const Step& step) {
        Selector& selector = vm_.image_.selectors.data()[step.index];
        const V& receiver = frame_[step.left];
        const Arguments arguments = vm_.arguments(step, frame_);
        const auto [native, on_items] = selector.by_family[family_of(receiver)];
        if (native && !on_items && step.count >= native->required_args && !vm_.at_depth_limit()) [[likely]]
            return native->run({vm_, receiver, arguments, selector.hint, selector.name});
        return vm_.method(selector, receiver, arguments);
    }

    // False, here and below, leaves the step to `generally`.
    HOT bool quickly(Action action, Step& step) {
        const V& left = frame_[step.left];
        switch (action) {
        case Action::Move: return set(step, left);
        case Action::Copy: return !left.shape().has(V::Shape::IS_COPY) && set(step, left);
        case Action::LoadCell: return set(step, left.is(V::Ref) ? left.content() : left);
        case Action::Deref: return set(step, deref(left));
        case Action::Cast:
            // A local keeps its type: the common case stores a value of the shape that it holds.
            if (step.cast.like_local())
                return left.shape() == frame_[step.right].shape() && set(step, left);
            // An integer that is not negative and fits the type is the same number in it; a place's type takes it
            // only untyped or of that type, and leaves one of another named type to `cast`, which refuses it.
            if (left.is_int() && step.cast.kind == CastTarget::Integer && left.integer() >= 0 &&
                fits_quickly(left.integer(), step.cast.type) &&
                (!step.cast.declared || left.is_inferred_int() || left.int_type() == step.cast.type))
                return set(step, V(static_cast<uint64_t>(left.integer()), step.cast.type));
            if (auto converted = cast(left, step.cast))
                return set(step, std::move(*converted));
            return false;
        case Action::Not: return left.shape() == V::Bool && set(step, V(!left.is_true()));
        // Of an untyped float, or of an integer that works out as an i64 and is not the least, which overflows.
        case Action::Neg:
            if (left.shape() == V::Float)
                return set(step, V(-left.real()));
            return V::Shape::joined_i64(left.shape(), left.shape()) < V::Shape::JOINED_I64_END &&
                   left.integer() != INT64_MIN && set(step, V::int_of_shape(-left.integer(), left.shape()));

        case Action::Add: return arithmetic(Operator::Add, step);
        case Action::Subtract: return arithmetic(Operator::Subtract, step);
        case Action::Multiply: return arithmetic(Operator::Multiply, step);
        case Action::Divide: return arithmetic(Operator::Divide, step);
        case Action::Remainder: return arithmetic(Operator::Remainder, step);
        case Action::Binary: return is_comparison(step.op) ? compare(step) : arithmetic(step.op, step);

        case Action::Jump: return jump_if(true, step);
        case Action::JumpIf: return jump_if(truthy(left), step);
        case Action::JumpIfNot: return jump_if(!truthy(left), step);
        case Action::JumpIfEqual: return branch(Operator::Equal, step);
        case Action::JumpIfNotEqual: return branch(Operator::NotEqual, step);
        case Action::JumpIfLess: return branch(Operator::Less, step);
        case Action::JumpIfGreater: return branch(Operator::Greater, step);
        case Action::JumpIfLessOrEqual: return branch(Operator::LessOrEqual, step);
        case Action::JumpIfGreaterOrEqual: return branch(Operator::GreaterOrEqual, step);
        case Action::JumpUnlessVariant: return jump_if(!deref(left).shape().matches(step.shape), step);
        // An iterator with adapters is pulled by `generally`: a call from here would cost every step of the loop
        // the registers that it saves.
        case Action::IterNext: return frame_[step.left].walks_plainly() && jump_if(!advance(step), step);
        case Action::IterAgain: return frame_[step.left].walks_plainly() && jump_if(advance(step), step);

        case Action::GetField: {
            const V* field = remembered_field(step);
            return field && set(step, *field);
        }
        case Action::SetField: {
            V* field = remembered_field(step);
            return field && store(*field, frame_[step.right]);
        }
        // `indexed_list` has checked the position.
        case Action::Index: {
            const Items* list = indexed_list(step);
            return list && set(step, list->begin()[frame_[step.right].integer()]);
        }
        case Action::SetIndex: {
            Items* list = indexed_list(step);
            return list && store(list->edit().data()[frame_[step.right].integer()], frame_[step.result]);
        }
        case Action::MakeRecord: return make_record(step);
        case Action::Unpack: return unpack(step);

        case Action::Return: return resume_caller(left);
        case Action::Try: return is_failure(deref(left)) && resume_caller(deref(left));
        // A call with another number of arguments than the function takes is left to `generally`, which refuses it.
        // The compiler has checked those of a named function.
        case Action::Call: return call(step, step.index, {});
        case Action::CallValue: {
            const V& callee = deref(left);
            return callee.is(V::Fn) && vm_.takes(callee.shape().type(), callee.fields().size() + step.count) &&
                   call(step, callee.shape().type(), callee.fields());
        }
        case Action::CallGet: return get_and_unpack(step) || call_script_method(step);
        case Action::CallMethod: return call_script_method(step);
        default: return false;
        }
    }

    // A library type's value has methods of the program's only where a trait of the program's gives it some; an
    // integer of no type that two impls could take is left to `generally`, which says so.
    HOT bool call_script_method(Step& step) {
        const V& receiver = deref(frame_[step.left]);
        Selector& selector = vm_.image_.selectors[step.index];
        if (!receiver.has_named_type()) {
            if (selector.by_kind.empty())
                return false;
            // A `&mut` of a number is lent as it is, so that the method can assign through it: the last of a chain of
            // them, where a local that holds one is lent in its cell.
            const V* lent = &frame_[step.left];
            while (lent->is(V::Ref) && lent->content().is(V::Ref))
                lent = &lent->content();
            const auto func = vm_.library_method(selector, receiver);
            return func && *func && vm_.takes(**func, 1 + step.count) && call(step, **func, {lent, 1});
        }
        // What an `Rc`, a `RefCell` or a `Cell` has itself (its `clone`, `borrow`, ...) comes before what it holds.
        // `(*rc).clone()` is the held value's.
        if (behind_holder(frame_[step.left]) && selector.hint != code::CLONE_HELD &&
            holder_method(frame_[step.left], selector.name)) [[unlikely]]
            return false;
        const auto func = vm_.script_method(selector, receiver);
        return func && vm_.takes(*func, 1 + step.count) && call(step, *func, {&receiver, 1});
    }

    static bool behind_holder(const V& value) {
        for (const V* link = &value; link->is(V::Ref); link = &link->content()) {
            if (link->holder() != V::Holder::Borrow)
                return true;
        }
        return false;
    }

    HOT bool set(const Step& step, V value) {
        frame_.registers[step.result] = std::move(value);
        return true;
    }

    HOT bool jump_if(bool taken, const Step& step) {
        if (taken)
            next_ = vm_.image_.steps.data() + step.index;
        return true;
    }

    HOT bool arithmetic(Operator op, const Step& step) {
        const V& left = frame_[step.left];
        const V& right = frame_[step.right];
        // Of untyped floats; an f32 is rounded, and a float of a named type kept, by `generally`.
        if (left.shape() == V::Float && right.shape() == V::Float) {
            const auto result = calculate(op, left.real(), right.real());
            return result && set(step, V(*result));
        }
        // I64s and isizes, with untyped integers beside them, work out in 64 bits. A shift may take a count of
        // another type, and gives the type of what it shifts, so only untyped integers are shifted right here. Two
        // untyped integers are worked out below, where a result past the i32 range goes to `generally`.
        const uint64_t joined = V::Shape::joined_i64(left.shape(), right.shape());
        if (op < Operator::ShiftLeft ? joined - 1 < V::Shape::JOINED_I64_END - 1
                                     : op == Operator::ShiftRight && left.is_inferred_int() && right.is_inferred_int())
            [[likely]] {
            const auto result = calculate(op, left.integer(), right.integer());
            return result && set(step, V::int_of_shape(static_cast<uint64_t>(*result),
                                                       V::Shape::joined_int(left.shape(), right.shape())));
        }
        // Integers of a type give the same answer in 64 bits, unless one is an unsigned 64-bit number, which may lie
        // past i64::MAX, or the remainder of the smallest by -1, which overflows with a result that fits: with a
        // negative operand those are left to `generally`, and so are the shifts. There is no call here, which would
        // cost the common case registers.
        if (!V::Shape::both_ints(joined) || op >= Operator::ShiftLeft ||
            (left.shape() != right.shape() && of_two_types(left, right))) [[unlikely]]
            return false;
        if ((left.integer() | right.integer()) < 0 &&
            (op == Operator::Remainder || is_unsigned_wide(left.int_type()) || is_unsigned_wide(right.int_type())))
            return false;
        const auto result = calculate(op, left.integer(), right.integer());
        const IntType type = result_type(left, right);
        return result && fits_operated(*result, type) && set(step, V(static_cast<uint64_t>(*result), type));
    }

    HOT bool branch(Operator comparison, const Step& step) {
        const auto holding = ordered(comparison, frame_[step.left], frame_[step.right]);
        return holding && jump_if(*holding != step.negated, step);
    }

    // A comparison whose answer is kept rather than jumped on, as a closure's `|n| n % 3 != 0` gives.
    HOT bool compare(const Step& step) {
        const auto holding = ordered(step.op, frame_[step.left], frame_[step.right]);
        return holding && set(step, V(*holding));
    }

    // Whether the comparison holds, for two characters, two floats of one type or two integers that may meet; empty
    // for the rest, which `generally` compares or refuses. An unsigned 64-bit integer from 2^63 up is negative as
    // signed, so one of them is compared as signed only beside an integer that is not negative.
    HOT static std::optional<bool> ordered(Operator comparison, const V& left, const V& right) {
        if (left.shape() == right.shape()) {
            if (left.is_int() || left.shape() == V::Char) [[likely]]
                return is_unsigned_wide(left.int_type()) ? holds(comparison, static_cast<uint64_t>(left.integer()),
                                                                 static_cast<uint64_t>(right.integer()))
                                                         : holds(comparison, left.integer(), right.integer());
            if (left.is_float())
                return holds(comparison, left.real(), right.real());
            return std::nullopt;
        }
        if (!left.is_int() || !right.is_int() || of_two_types(left, right) ||
            ((left.integer() | right.integer()) < 0 &&
             (is_unsigned_wide(left.int_type()) || is_unsigned_wide(right.int_type()))))
            return std::nullopt;
        return holds(comparison, left.integer(), right.integer());
    }

    // Values of two shapes neither of which is an untyped integer: integers of two named types, which rustc refuses,
    // are left to `generally`, which refuses them.
    HOT static bool of_two_types(const V& left, const V& right) {
        return !left.is_inferred_int() && !right.is_inferred_int();
    }

    // The fields of a tuple or a record, as `let (a, b) = pair` and a closure's `|(a, b)|` take them; a list is left
    // to `perform`. The whole is held while its parts are shared out when one of them is its own register.
    HOT bool unpack(const Step& step) {
        const V& whole = deref(frame_[step.left]);
        if (!whole.is(V::Tuple) && !whole.has_named_type())
            return false;
        if (static_cast<uint32_t>(step.left - step.result) < step.count) [[unlikely]]
            return share_out(V(whole), step);
        return share_out(whole, step);
    }

    HOT bool share_out(const V& whole, const Step& step) {
        const std::span<V> parts = whole.fields();
        if (parts.size() != step.count) [[unlikely]]
            return share_unevenly(frame_, whole, step);
        for (uint32_t position = 0; position < step.count; ++position)
            frame_.registers[step.result + position] = parts[position];
        return true;
    }

    // A record with more fields than are taken, or fewer, for which unit stands in; a tuple pattern without `..`
    // leaves a tuple of another length to `generally`, which refuses it. Static, for a call of a member would make
    // every unpacking keep the state of the loop in memory.
    [[gnu::cold, gnu::noinline]] static bool share_unevenly(Operands frame, const V& whole, const Step& step) {
        if (step.index & code::UNPACK_EXACT && whole.is(V::Tuple))
            return false;
        const std::span<V> parts = whole.fields();
        for (uint32_t position = 0; position < step.count; ++position)
            frame.registers[step.result + position] = position < parts.size() ? parts[position] : V();
        return true;
    }

    // A place keeps its number type: an untyped number that replaces a value of another shape is left to
    // `generally`, which gives it the type of the place. There is no call here, which would cost every store the
    // registers that it saves.
    HOT static bool store(V& place, const V& value) {
        if (place.shape() != value.shape() && (value.is_inferred_int() || value.is_float())) [[unlikely]]
            return false;
        place = value;
        return true;
    }

    HOT bool advance(const Step& step) { return frame_[step.left].advance(frame_.registers[step.result]); }

    // Through the adapters of a lazy iterator, whose closures may fail: a trap ends the run at this step.
    // The element goes straight to the loop's variable, which nothing reads once the loop ends.
    bool pull_lazily(const Step& step) {
        Result<bool> pulled = pull(frame_[step.left], frame_.registers[step.result]);
        if (!pulled) [[unlikely]] {
            vm_.trap_ = std::move(pulled.error());
            return false;
        }
        return jump_if(*pulled == (step.action == Action::IterAgain), step);
    }

    // Tuples all have one shape, so the position is checked too.
    HOT V* remembered_field(const Step& step) const {
        const V& owner = deref(frame_[step.left]);
        if (owner.shape() != step.shape || step.position >= owner.fields().size()) [[unlikely]]
            return nullptr;
        return &owner.fields()[step.position];
    }

    // The list, if the step names an element that it has.
    HOT Items* indexed_list(const Step& step) const {
        const V& container = deref(frame_[step.left]);
        const V& position = frame_[step.right];
        if (!container.is(V::List) || !position.is_int()) [[unlikely]]
            return nullptr;
        return static_cast<uint64_t>(position.integer()) < container.list().size() ? &container.list() : nullptr;
    }

    // The value of a map at the key, when it is there and plain to find.
    HOT static const V* map_value(const V& wrapped_map, const V& key) {
        const V& map = deref(wrapped_map);
        if (!map.is(V::Map))
            return nullptr;
        const Table::Pair* pair = map.table().find_plain(deref(key)).value_or(nullptr);
        return pair ? &deref(pair->value) : nullptr;
    }

    // `if let Some(value) = map.get(key)`, without the `Some`: what the `get` of a map gives is the one thing in it.
    HOT bool get_and_unpack(const Step& step) {
        const V& map = deref(frame_[step.left]);
        const V& key = frame_[vm_.image_.operands.data()[step.position]];
        const auto pair = map.is(V::Map) ? map.table().find_plain(deref(key)) : std::nullopt;
        if (!pair)
            return false;

        const Step& test = (&step)[1];
        if (!*pair)
            return jump_if(true, test);
        frame_.registers[(&step)[2].result] = deref((*pair)->value);
        next_ = const_cast<Step*>(&step) + 3;
        return true;
    }

    HOT bool make_record(const Step& step) {
        V record = V::record(step.shape, step.count);
        Filler fields(record.fields().data(), step.count);
        for (const Operand operand : vm_.arguments(step, frame_).operands)
            fields.add(frame_[operand]);
        // A tuple is `Copy` when its parts are, which only they can tell; so is an `Option` or a `Result`, which a read
        // need copy only when it holds a `Copy` record, tuple or array (a number or a string in it is not changed
        // where it lies).
        if (step.index == code::MAY_BE_COPY &&
            (record.is(V::Enum) ? holds_copy_value(record) : std::ranges::all_of(record.fields(), &V::is_copied)))
            record.mark_copied();
        return set(step, std::move(record));
    }

    HOT bool call(Step& step, uint32_t func, std::span<const V> leading) {
        Frame* callee = vm_.enter(func);
        if (!callee) [[unlikely]]
            return false;

        Filler parameters(callee->registers.data(), callee->routine->registers);
        for (const V& value : leading)
            parameters.add(value);
        for (const Operand operand : vm_.arguments(step, frame_).operands)
            parameters.add(frame_[operand]);
        callee->call_site = &step;
        frame_.registers = callee->registers.data();
        next_ = vm_.image_.steps.data() + callee->routine->first_step;
        return true;
    }

    // Does nothing when the caller is native code.
    HOT bool resume_caller(const V& result) {
        Step* call_site = vm_.top_->call_site;
        if (!call_site)
            return false;

        frame_.registers = vm_.top_[-1].registers.data();
        next_ = call_site + 1;
        set(*call_site, result);
        vm_.leave();
        return true;
    }

    Vm& vm_;
    Operands frame_;
    Step* next_;
};

// Runs the top frame, and the script functions that it calls, until it returns.
HOT Result<V> Vm::exec() {
    const Operands frame{top_->registers.data(), std::to_address(image_.constants.end())};
    const Step& last = *Interpreter::run(*this, &image_.steps[top_->routine->first_step], frame);
    if (trap_) [[unlikely]] {
        unwind(last);
        return std::unexpected(*std::exchange(trap_, std::nullopt));
    }

    V result = last.action == Action::Try ? deref(frame[last.left]) : frame[last.left];
    leave();
    return result;
}

// Leaves every frame down to the one that native code called.
void Vm::unwind(const Step& failed) {
    if (!trapped_at_) {
        const auto func = static_cast<uint32_t>(top_->routine - image_.routines.data());
        trapped_at_ = {func, image_.lines[&failed - image_.steps.data()]};
    }
    while (top_->call_site)
        leave();
    leave();
}

Result<V> Vm::call(uint32_t func, std::span<const V> captures, std::initializer_list<const V*> arguments) {
    return start(func, captures, arguments);
}

// Native code calls closures far more often than functions, once for each element of a list. Taking the closure
// itself keeps every argument of the call in a processor register.
Result<V> Vm::call_value(const V& wrapped, std::initializer_list<const V*> arguments) {
    const V& callee = deref(wrapped);
    if (!callee.is(V::Fn))
        return panic(NOT_CALLABLE);
    return start(callee.shape().type(), callee.fields(), arguments);
}

Result<V> Vm::call_function(const V& function, const V& argument) {
    return start(function.shape().type(), function.fields(), {&argument});
}

Result<V> Vm::call_function(const V& function, const V& first, const V& second) {
    return start(function.shape().type(), function.fields(), {&first, &second});
}

// Leaves the frame of a call that gives the wrong number of arguments, out of the way of the calls that do not.
[[gnu::noinline]] std::unexpected<Trap> Vm::back_out_of(uint32_t func, size_t count, size_t leading) {
    leave();
    return wrong_arity(func, count, leading);
}

HOT Result<V> Vm::start(uint32_t func, std::span<const V> captures, std::initializer_list<const V*> arguments) {
    Frame* callee = enter(func);
    if (!callee)
        return panic(TOO_MANY_CALLS);
    if (const size_t count = captures.size() + arguments.size(); !callee->routine->takes(count)) [[unlikely]]
        return back_out_of(func, count, captures.size());

    Filler parameters(callee->registers.data(), callee->routine->registers);
    for (const V& value : captures)
        parameters.add(value);
    for (const V* value : arguments)
        parameters.add(*value);
    callee->call_site = nullptr;
    return exec();
}

} // namespace kovra::zyl::vm
