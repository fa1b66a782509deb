// The opcodes that yield a value. Each handler reads its operands from left to right; what is computed from values
// other than integers is in operators.cpp.
#include <algorithm>
#include <bit>
#include <functional>

#include "aml/operands.h"
#include "aml/operators.h"
#include "base/try.h"

namespace aml::interp {
namespace {

constexpr uint64_t INTERPRETER_REVISION = 2;
constexpr uint64_t TIMER_TICK_NS = 100;

Value masked(const Operands& in, uint64_t number) {
    return Value::integer(number & in.interpreter.integer_mask);
}

Value truth(const Operands& in, bool holds) {
    return Value::integer(holds ? in.interpreter.integer_mask : 0);
}

// Constants and literals.

template <uint64_t NUMBER>
Result<Value> constant(Operands& in) {
    return masked(in, NUMBER);
}

template <size_t WIDTH>
Result<Value> integer_literal(Operands& in) {
    return Value::integer(TRY(in.cursor.uint(WIDTH)));
}

Result<Value> string_literal(Operands& in) {
    const size_t start = in.cursor.pos;
    while (TRY(in.cursor.byte()) != 0) {
    }
    return Value::string(value::bytes_to_text(in.cursor.data.subspan(start)));
}

Result<Value> buffer_literal(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end());
    const uint64_t declared_size = TRY(in.integer());
    const auto initialiser = TRY(in.cursor.take_until(end));

    const uint64_t size = std::max<uint64_t>(declared_size, initialiser.size());
    if (size > limits::VALUE_BYTES)
        return type_error("buffer too large");

    Bytes bytes(size);
    std::ranges::copy(initialiser, bytes.begin());
    return Value::buffer(std::move(bytes));
}

// A name in a package is not evaluated: methods are not called, and a name not yet defined stays as text.
Result<Value> package_element(Operands& in) {
    if (!starts_name(Op{TRY(in.cursor.peek())}))
        return in.any();

    const NamePath path = TRY(in.name());
    const auto node = in.interpreter.names.resolve(in.frame.scope, path);
    if (!node)
        return Value::string(path_text(path));

    const auto* name = in.interpreter.names[*node].object.get_if<value::Name>();
    if (!name)
        return Value::node(*node);

    Value copy = name->value;
    TRY(in.interpreter.admit(copy));
    return copy;
}

// Firmware that declares a package longer than its elements has it run over the objects after it. The package ends
// where a statement or declaration starts, which no package can hold, and that term is the next one of the list.
Result<Value> package_elements(Operands& in, size_t end, uint64_t declared_count) {
    Elements elements;
    elements.reserve(std::min<uint64_t>(declared_count, UINT8_MAX));
    while (in.cursor.pos < end && !is_statement(TRY(in.cursor.peek_opcode())))
        elements.push_back(TRY(package_element(in)));

    const uint64_t count = std::max<uint64_t>(declared_count, elements.size());
    if (count > limits::PACKAGE_ELEMENTS)
        return type_error("package too large");
    elements.resize(count);
    return Value::package(std::move(elements));
}

Result<Value> package_literal(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end_within());
    const uint8_t count = TRY(in.cursor.byte());
    return package_elements(in, end, count);
}

Result<Value> var_package_literal(Operands& in) {
    const size_t end = TRY(in.cursor.pkg_end_within());
    const uint64_t count = TRY(in.integer());
    return package_elements(in, end, count);
}

// Arithmetic and logic.

constexpr auto shift_left = [](uint64_t bits, uint64_t count) { return count < 64 ? bits << count : 0; };
constexpr auto shift_right = [](uint64_t bits, uint64_t count) { return count < 64 ? bits >> count : 0; };
constexpr auto nand = [](uint64_t left, uint64_t right) { return ~(left & right); };
constexpr auto nor = [](uint64_t left, uint64_t right) { return ~(left | right); };
constexpr auto highest_bit = [](uint64_t bits) { return std::bit_width(bits); };
constexpr auto lowest_bit = [](uint64_t bits) { return bits == 0 ? 0 : std::countr_zero(bits) + 1; };

template <auto COMPUTE>
Result<Value> binary(Operands& in) {
    const uint64_t left = TRY(in.integer());
    const uint64_t right = TRY(in.integer());
    return in.deliver(masked(in, COMPUTE(left, right)));
}

template <auto COMPUTE>
Result<Value> unary(Operands& in) {
    return in.deliver(masked(in, COMPUTE(TRY(in.integer()))));
}

Result<Value> eval_divide(Operands& in) {
    const uint64_t dividend = TRY(in.integer());
    const uint64_t divisor = TRY(in.integer());
    if (divisor == 0)
        return type_error("divide by zero");
    TRY(in.deliver(Value::integer(dividend % divisor)));
    return in.deliver(Value::integer(dividend / divisor));
}

Result<Value> eval_mod(Operands& in) {
    const uint64_t dividend = TRY(in.integer());
    const uint64_t divisor = TRY(in.integer());
    if (divisor == 0)
        return type_error("modulo by zero");
    return in.deliver(Value::integer(dividend % divisor));
}

template <int64_t STEP>
Result<Value> count_by(Operands& in) {
    const Target counter = TRY(in.target());
    const Value old_value = TRY(in.interpreter.read_target(counter));
    Value new_value = masked(in, TRY(in.interpreter.integer_of(old_value)) + STEP);
    TRY(in.interpreter.store(counter, new_value));
    return new_value;
}

// Both operands are always evaluated.
template <auto COMBINE>
Result<Value> logical(Operands& in) {
    const bool left = TRY(in.integer()) != 0;
    const bool right = TRY(in.integer()) != 0;
    return truth(in, COMBINE(left, right));
}

// LNotEqual, LLessEqual and LGreaterEqual are encoded as LNot of the opposite comparison, so they end up here too.
Result<Value> eval_logical_not(Operands& in) {
    return truth(in, TRY(in.integer()) == 0);
}

template <bool (*HOLDS)(std::partial_ordering)>
Result<Value> comparison(Operands& in) {
    const Value first = TRY(in.data());
    const Value second = TRY(in.data());
    return truth(in, HOLDS(TRY(compare(first, second, in.interpreter.integer_mask))));
}

// Stores and references.

template <Result<void> (Interpreter::*STORE)(const Target&, Value)>
Result<Value> assignment(Operands& in) {
    Value source = TRY(in.any());
    if (source.if_node())
        source = TRY(in.interpreter.resolve_value(source));
    const Target destination = TRY(in.target());
    TRY((in.interpreter.*STORE)(destination, source));
    return source;
}

Result<Value> eval_ref_of(Operands& in) {
    return Value::reference(TRY(in.target()));
}

// Stores a new reference, unconverted, into the Target operand that comes next.
Result<Value> deliver_reference(Operands& in, Target referent) {
    Value reference = Value::reference(std::move(referent));
    TRY(in.interpreter.admit(reference));
    const Target destination = TRY(in.target());
    if (!destination.get_if<Target::None>())
        TRY(in.interpreter.store_raw(destination, reference));
    return reference;
}

Result<Value> eval_cond_ref_of(Operands& in) {
    if (!starts_name(Op{TRY(in.cursor.peek())})) {
        TRY(deliver_reference(in, TRY(in.target())));
        return truth(in, true);
    }

    const auto node = in.interpreter.names.resolve(in.frame.scope, TRY(in.name()));
    if (node)
        TRY(deliver_reference(in, {Target::Node{*node}}));
    else
        TRY(in.target());
    return truth(in, node.has_value());
}

Result<Value> eval_deref_of(Operands& in) {
    return in.interpreter.read_target(TRY(in.interpreter.dereferenced(in.frame, in.cursor)));
}

Result<Value> eval_index(Operands& in) {
    Target container = TRY(in.container());
    const uint64_t index = TRY(in.integer());
    return deliver_reference(in, {Target::Element{value::BoxedTarget{std::move(container)}, index}});
}

Result<Value> eval_size_of(Operands& in) {
    const Target object = TRY(in.target());
    Value value = TRY(in.interpreter.read_target(object));
    return size_of(TRY(in.interpreter.resolve_value(std::move(value))));
}

Result<Value> eval_object_type(Operands& in) {
    const Target object = TRY(in.target());
    if (const auto* node = object.get_if<Target::Node>())
        return Value::integer(in.interpreter.names[node->index].object.type_code());
    return Value::integer(TRY(in.interpreter.read_target(object)).type_code());
}

// Strings, buffers and packages.

template <Value (*CONVERT)(const Value&)>
Result<Value> conversion(Operands& in) {
    return in.deliver(CONVERT(TRY(in.data())));
}

Result<Value> eval_to_integer(Operands& in) {
    return in.deliver(masked(in, to_integer(TRY(in.data()))));
}

Result<Value> eval_to_string(Operands& in) {
    const Value source = TRY(in.data());
    const uint64_t length = TRY(in.integer());
    return in.deliver(Value::string(value::bytes_to_text(source.bytes_or_empty(), length)));
}

Result<Value> eval_to_bcd(Operands& in) {
    return in.deliver(Value::integer(to_bcd(TRY(in.integer()))));
}

Result<Value> eval_concatenate(Operands& in) {
    const Value first = TRY(in.data());
    const Value second = TRY(in.data());
    return in.deliver(concatenate(first, second, in.interpreter.integer_mask));
}

Result<Value> eval_concatenate_templates(Operands& in) {
    const Value first = TRY(in.data());
    const Value second = TRY(in.data());
    return in.deliver(concatenate_templates(first, second));
}

Result<Value> eval_mid(Operands& in) {
    const Value source = TRY(in.data());
    const uint64_t index = TRY(in.integer());
    const uint64_t length = TRY(in.integer());
    return in.deliver(mid(source, index, length));
}

Result<MatchTest> match_test(Operands& in) {
    const uint8_t op = TRY(in.cursor.byte());
    return MatchTest{op, TRY(in.integer())};
}

Result<Value> eval_match(Operands& in) {
    const Value package = TRY(in.data());
    const MatchTest first = TRY(match_test(in));
    const MatchTest second = TRY(match_test(in));
    const uint64_t start = TRY(in.integer());
    return masked(in, match(package, first, second, start).value_or(UINT64_MAX));
}

// The rest. Nothing else runs AML meanwhile, so a mutex is always free and waiting for an event would be in vain.

Result<Value> eval_acquire(Operands& in) {
    TRY(in.target());
    TRY(in.cursor.uint(2)); // time-out
    return Value::integer(0);
}

Result<Value> eval_wait(Operands& in) {
    TRY(in.target());
    TRY(in.integer()); // time-out
    return Value::integer(0);
}

Result<Value> eval_debug(Operands&) {
    return Value{};
}

Result<Value> eval_timer(Operands& in) {
    return Value::integer(in.interpreter.platform.now_ns() / TIMER_TICK_NS);
}

constexpr OpcodeTable<Value> EXPRESSIONS{
    {Op::Zero, constant<0>},
    {Op::One, constant<1>},
    {Op::Ones, constant<UINT64_MAX>},
    {Op::Revision, constant<INTERPRETER_REVISION>},
    {Op::BytePrefix, integer_literal<1>},
    {Op::WordPrefix, integer_literal<2>},
    {Op::DWordPrefix, integer_literal<4>},
    {Op::QWordPrefix, integer_literal<8>},
    {Op::StringPrefix, string_literal},
    {Op::Buffer, buffer_literal},
    {Op::Package, package_literal},
    {Op::VarPackage, var_package_literal},

    {Op::Add, binary<std::plus{}>},
    {Op::Subtract, binary<std::minus{}>},
    {Op::Multiply, binary<std::multiplies{}>},
    {Op::Divide, eval_divide},
    {Op::Mod, eval_mod},
    {Op::Increment, count_by<1>},
    {Op::Decrement, count_by<-1>},
    {Op::ShiftLeft, binary<shift_left>},
    {Op::ShiftRight, binary<shift_right>},
    {Op::And, binary<std::bit_and{}>},
    {Op::Nand, binary<nand>},
    {Op::Or, binary<std::bit_or{}>},
    {Op::Nor, binary<nor>},
    {Op::Xor, binary<std::bit_xor{}>},
    {Op::Not, unary<std::bit_not{}>},
    {Op::FindSetLeftBit, unary<highest_bit>},
    {Op::FindSetRightBit, unary<lowest_bit>},

    {Op::LAnd, logical<std::logical_and{}>},
    {Op::LOr, logical<std::logical_or{}>},
    {Op::LNot, eval_logical_not},
    {Op::LEqual, comparison<std::is_eq>},
    {Op::LGreater, comparison<std::is_gt>},
    {Op::LLess, comparison<std::is_lt>},

    {Op::Store, assignment<&Interpreter::store>},
    {Op::CopyObject, assignment<&Interpreter::store_raw>},
    {Op::RefOf, eval_ref_of},
    {Op::CondRefOf, eval_cond_ref_of},
    {Op::DerefOf, eval_deref_of},
    {Op::Index, eval_index},
    {Op::SizeOf, eval_size_of},
    {Op::ObjectType, eval_object_type},

    {Op::ToBuffer, conversion<to_buffer>},
    {Op::ToDecimalString, conversion<to_decimal_string>},
    {Op::ToHexString, conversion<to_hex_string>},
    {Op::ToInteger, eval_to_integer},
    {Op::ToString, eval_to_string},
    {Op::FromBCD, unary<from_bcd>},
    {Op::ToBCD, eval_to_bcd},
    {Op::Concatenate, eval_concatenate},
    {Op::ConcatenateResTemplate, eval_concatenate_templates},
    {Op::Mid, eval_mid},
    {Op::Match, eval_match},

    {Op::Acquire, eval_acquire},
    {Op::Wait, eval_wait},
    {Op::Debug, eval_debug},
    {Op::Timer, eval_timer},
};

} // namespace

Result<Value> Operands::data() {
    return interpreter.resolve_value(TRY(any()));
}

Result<Value> Operands::deliver(Value result) {
    if (cursor.accept(Op{NULL_NAME}))
        return result;
    if (!result.if_integer())
        TRY(interpreter.admit(result));
    TRY(interpreter.store(TRY(target()), result));
    return result;
}

Result<Value> Interpreter::eval(Frame& frame, Cursor& cursor) {
    Result<Value> value = eval_unchecked(frame, cursor);
    if (value && !value->if_integer()) {
        if (Result<void> admitted = admit(*value); !admitted)
            value = std::unexpected(std::move(admitted.error()));
    }
    return value;
}

Result<Value> Interpreter::eval_unchecked(Frame& frame, Cursor& cursor) {
    TRY(check_stack());
    const Op op = TRY(cursor.peek_opcode());
    if (starts_name(op))
        return name_value(frame, cursor);

    const size_t position = cursor.pos;
    cursor.skip(op);
    if (is_local(op))
        return frame.locals[slot_number(op)];
    if (is_arg(op)) {
        if (frame.arg_homes[slot_number(op)])
            return read_target(Target{Target::Arg{slot_number(op), frame.id}});
        return frame.args[slot_number(op)];
    }

    const auto handler = EXPRESSIONS[op];
    if (!handler)
        return unknown_opcode(std::to_underlying(op), position);
    Operands operands{*this, frame, cursor, position};
    return handler(operands);
}

Result<uint64_t> Interpreter::eval_int(Frame& frame, Cursor& cursor) {
    return eval(frame, cursor).and_then([&](const Value& value) { return integer_of(value); });
}

Result<uint64_t> Interpreter::integer_of(const Value& value) {
    if (const auto* number = value.if_integer())
        return *number & integer_mask;

    const auto number = TRY(resolve_value(value)).as_integer();
    if (!number)
        return type_error("expected an integer");
    return *number & integer_mask;
}

} // namespace aml::interp
