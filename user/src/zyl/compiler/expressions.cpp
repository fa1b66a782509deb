// Literals, operators, assignments, struct literals and closures.
#include <algorithm>

#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::compiler {
namespace {

// Constants expand where they are used, so neither the height nor the size of the source bounds the work.
constexpr uint32_t MAX_NESTING = 2 * parser::MAX_NESTING;
constexpr size_t MAX_INSTRUCTIONS = code::MAX_SLOTS;

bool is_compound(const Expr::Assign& assign) {
    return assign.op != "=";
}

} // namespace

Outcome<void> Compiler::deeper(base::FunctionRef<Outcome<void>()> compile_node) {
    if (nesting == MAX_NESTING)
        return error(TOO_DEEP);
    if (instruction_count > MAX_INSTRUCTIONS)
        return error("program çok büyük");

    ++nesting;
    const base::OnExit leave{[&] { --nesting; }};
    return compile_node();
}

Outcome<void> Compiler::expr(const Expr& expr) {
    if (const auto placed = placed_parts.find(&expr); placed != placed_parts.end()) {
        const parser::Type* type = placed->second;
        placed_parts.erase(placed);
        return typed(expr, type);
    }
    const auto compile_form = [&](const auto& form) {
        if constexpr (requires { form.line; })
            fn_state.line = form.line;
        return node(form);
    };
    TRY(deeper([&] { return std::visit(compile_form, expr.form); }));
    if (checked_f64s.contains(&expr))
        emit(Op::Cast, str_const(":f64"));
    return {};
}

// The types that a declared value is given. An untyped integer acts as an i64 but meets any type, so an i64 and an
// isize are named, as rustc refuses them beside another type; an f64 is what an untyped float acts as, and an f32 is
// named, so that it is rounded to one.
constexpr std::string_view INTEGER_TYPES[] = {"i8",  "i16", "i32", "i64",  "isize", "i128", "u8",
                                              "u16", "u32", "u64", "u128", "usize", "f32"};

std::string_view Compiler::integer_type(const parser::Type* declared) {
    const auto* path = declared ? declared->as<parser::Type::Path>() : nullptr;
    if (!path || !path->args.empty())
        return {};
    return integer_type_named(path->name);
}

std::string_view Compiler::integer_type_named(std::string_view name) {
    const auto found = std::ranges::find(INTEGER_TYPES, name);
    return found == std::end(INTEGER_TYPES) ? std::string_view() : *found;
}

// `Vec<f32>`, `[f32; 3]`, `(f32, u8)`, `Option<&[f32]>`: a type with f32s inside, which makes the untyped floats
// there f32s.
bool Compiler::holds_f32(const parser::Type& declared) {
    if (const auto* path = declared.as<parser::Type::Path>())
        return path->name == "f32" || std::ranges::any_of(path->args, holds_f32);
    if (const auto* reference = declared.as<parser::Type::Ref>())
        return holds_f32(*reference->inner);
    if (const auto* tuple = declared.as<parser::Type::Tuple>())
        return std::ranges::any_of(tuple->elems, holds_f32);
    if (const auto* slice = declared.as<parser::Type::Slice>())
        return holds_f32(*slice->elem);
    return false;
}

namespace {

bool holds_f64(const parser::Type& declared) {
    if (const auto* path = declared.as<parser::Type::Path>())
        return path->name == "f64" || std::ranges::any_of(path->args, holds_f64);
    if (const auto* reference = declared.as<parser::Type::Ref>())
        return holds_f64(*reference->inner);
    if (const auto* tuple = declared.as<parser::Type::Tuple>())
        return std::ranges::any_of(tuple->elems, holds_f64);
    if (const auto* slice = declared.as<parser::Type::Slice>())
        return holds_f64(*slice->elem);
    return false;
}

} // namespace

// Where the f32s lie in a type that holds f64s too (`(f32, f64)`, `Vec<(f64, f32)>`), for the machine, which makes
// the untyped floats there f32s and leaves the others: "f" an f32, "-" a part without one or whose parts a `let`
// leaves as they are (a map's), "(..)" a tuple's parts, "[.]" a list's or an array's elements and "?." what an
// `Option` holds. Nothing where the machine would not tell them apart (a `Result`, the program's own type).
std::optional<std::string> Compiler::f32_places(const parser::Type& declared) {
    if (!holds_f32(declared))
        return "-";
    if (const auto* reference = declared.as<parser::Type::Ref>())
        return f32_places(*reference->inner);
    if (const auto* tuple = declared.as<parser::Type::Tuple>()) {
        std::string places = "(";
        for (const parser::Type& part : tuple->elems) {
            const auto inside = f32_places(part);
            if (!inside)
                return std::nullopt;
            places += *inside;
        }
        return places + ')';
    }
    const auto* path = declared.as<parser::Type::Path>();
    if (path && path->name == "f32")
        return "f";
    if (path && path->args.size() == 2 && (path->name == "HashMap" || path->name == "BTreeMap"))
        return "-";
    const parser::Type* inner = nullptr;
    std::string_view open, close;
    if (const auto* slice = declared.as<parser::Type::Slice>()) {
        inner = &*slice->elem;
        open = "[", close = "]";
    } else if (path && path->args.size() == 1 && (path->name == "Vec" || path->name == "VecDeque")) {
        inner = &path->args.front();
        open = "[", close = "]";
    } else if (path && path->args.size() == 1 && path->name == "Option") {
        inner = &path->args.front();
        open = "?";
    }
    const auto inside = inner ? f32_places(*inner) : std::nullopt;
    if (!inside)
        return std::nullopt;
    return base::format("{}{}{}", open, *inside, close);
}

void Compiler::declare_type(std::string_view name) {
    if (std::ranges::find(INTEGER_TYPES, name) != std::end(INTEGER_TYPES))
        emit(Op::Cast, str_const(base::format(":{}", name)));
}

// An integer as the bits of the type, which a cast to it reads. The pool holds integers of 64 bits, so one of 128 is
// made of its halves: `(high as T) << 64 | low as u64 as T`.
void Compiler::wide_int(unsigned __int128 bits, std::string_view type) {
    const auto low = static_cast<int64_t>(bits);
    const auto high = static_cast<int64_t>(bits >> 64);
    const bool in_64_bits = high == low >> 63 || !type.ends_with("128");
    int_(in_64_bits ? low : high);
    emit(Op::Cast, str_const(type));
    if (in_64_bits)
        return;
    int_(64);
    emit(Op::Binary, std::to_underlying(code::Operator::ShiftLeft));
    int_(low);
    emit(Op::Cast, str_const("u64"));
    emit(Op::Cast, str_const(type));
    emit(Op::Binary, std::to_underlying(code::Operator::BitOr));
}

bool holds_number(std::string_view type, unsigned __int128 magnitude, bool negative) {
    const std::string_view width = type.substr(1);
    const int bits = width == "8" ? 8 : width == "16" ? 16 : width == "32" ? 32 : width == "128" ? 128 : 64;
    if (type.starts_with('u'))
        return negative ? magnitude == 0 : bits == 128 || magnitude >> bits == 0;
    const auto limit = static_cast<unsigned __int128>(1) << (bits - 1);
    return negative ? magnitude <= limit : magnitude < limit;
}

// The type that a literal is made in: its suffix, or else what inference found for it, or else the integer type of
// the place that it is the whole value of (a constant's). Empty where nothing names it.
std::string_view Compiler::literal_type(const Expr::Int& literal, std::string_view place) const {
    if (!literal.suffix.empty() && literal.suffix != lexer::BEYOND_I64 && literal.suffix != lexer::BEYOND_U64)
        return literal.suffix;
    const std::string_view inferred = inferred_literal(literal);
    return !inferred.empty() ? inferred : place == "f32" ? std::string_view() : place;
}

// A literal that an untyped integer holds is made as one and given its type, which panics where the type cannot
// hold it (`300u8`), as rustc refuses it. One beyond that, which only a 64-bit unsigned or a 128-bit type holds, is
// made in its type at once, so that it meets a place of another type as any typed integer does; where nothing names
// its type it is a u64, or a u128, or negative an i128. One that its type cannot hold is refused as rustc refuses
// it: an unconstrained literal is an `i32`.
std::string_view Compiler::made_type(const Expr::Int& literal, bool negative, std::string_view place) const {
    const std::string_view type = literal_type(literal, place);
    if (!type.empty() || untyped_holds(literal, negative))
        return type;
    return negative ? "i128" : literal.upper != 0 ? "u128" : "u64";
}

// Whether an untyped integer holds the literal. A pattern's negative literal holds its negative value itself.
bool Compiler::untyped_holds(const Expr::Int& literal, bool negative) {
    if (literal.upper != 0)
        return false;
    const auto magnitude = static_cast<uint64_t>(literal.value);
    return negative ? magnitude <= static_cast<uint64_t>(INT64_MIN) : literal.value >= 0 || literal.suffix.empty();
}

Outcome<void> Compiler::integer_literal(const Expr::Int& literal, bool negative, std::string_view place) {
    const std::string_view made = made_type(literal, negative, place);
    if (untyped_holds(literal, negative)) {
        int_(negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(literal.value)) : literal.value);
        declare_type(made);
        return {};
    }
    const unsigned __int128 magnitude = literal.bits();
    if (made == "f32" || !holds_number(made, magnitude, negative))
        return error(base::format("sayı {} türüne sığmaz", made));
    wide_int(negative ? 0 - magnitude : magnitude, made);
    return {};
}

Outcome<void> Compiler::node(const Expr::Int& literal) {
    return integer_literal(literal, false);
}

// A minus before a literal belongs to it, so that `-128i8` and `-9223372036854775808` are the smallest of their
// types: the literal that it negates, if it is one.
const Expr::Int* Compiler::negated_literal(const Expr::Unary& unary) {
    const auto* literal = unary.op == "-" ? unary.operand->as<Expr::Int>() : nullptr;
    constexpr auto SMALLEST_I128 = static_cast<unsigned __int128>(1) << 127;
    if (!literal || literal->suffix.starts_with('u') || literal->bits() > SMALLEST_I128)
        return nullptr;
    return literal;
}

Outcome<void> Compiler::node(const Expr::Float& literal) {
    float_(literal.value);
    if (const std::string_view type = literal.suffix.empty() ? inferred_float(literal) : literal.suffix; !type.empty())
        emit(Op::Cast, str_const(base::format(":{}", type)));
    return {};
}

Outcome<void> Compiler::node(const Expr::Str& literal) {
    emit(Op::Const, str_const(literal.value));
    return {};
}

// The pool has no characters.
Outcome<void> Compiler::node(const Expr::Char& literal) {
    int_(literal.value);
    emit(Op::Cast, str_const("char"));
    return {};
}

Outcome<void> Compiler::node(const Expr::Bool& literal) {
    emit(literal.value ? Op::True : Op::False);
    return {};
}

Outcome<void> Compiler::node(const Expr::Unit&) {
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::node(const Expr::Tuple& tuple) {
    emit(Op::MakeTuple, TRY(args(tuple.elems)), code::MAY_BE_COPY);
    move_guards(tuple.elems);
    return {};
}

// A tuple written to be matched (`match (a, b)`) is taken apart at once, so it need not be made a copy when it is read,
// unless a name binds it whole: that is a tuple like any other.
// One that a `ref` binding takes apart is the value itself.
Outcome<void> Compiler::scrutinee(const Expr& value, bool bound_whole, Lending lent) {
    // A pattern binds the elements of a part of a list themselves, which the part shares with the list.
    const auto* lent_part = value.as<Expr::Unary>();
    if (lent_part && lent_part->op == "&mut" && through_range(*lent_part->operand)) {
        TRY(check_change(*lent_part->operand, true));
        return receiver(*lent_part->operand);
    }
    if (lent == Lending::Mutable && through_range(value)) {
        TRY(check_change(value, true));
        return receiver(value);
    }
    if (lent != Lending::Nothing)
        return lend(value, lent);
    const auto* tuple = value.as<Expr::Tuple>();
    if (!tuple || bound_whole)
        return expr(value);
    emit(Op::MakeTuple, TRY(args(tuple->elems)));
    return {};
}

Outcome<void> Compiler::lend(const Expr& value, Lending lent) {
    if (lent == Lending::Mutable)
        TRY(check_change(value, true));
    if (lent == Lending::Mutable && through_range(value))
        return lend_part(value);
    const Local* local = local_named_by(value);
    if (!local)
        return receiver(value);
    borrow_local(*local);
    return {};
}

Outcome<void> Compiler::node(const Expr::Array& array) {
    emit(Op::MakeList, TRY(elements(array.elems)), code::MAY_BE_COPY);
    move_guards(array.elems);
    return {};
}

Outcome<void> Compiler::node(const Expr::Repeat& repeat) {
    TRY(expr(*repeat.value));
    TRY(expr(*repeat.count));
    emit(Op::Repeat, code::MAY_BE_COPY);
    return {};
}

Outcome<void> Compiler::node(const Expr::Cast& cast) {
    TRY(expr(*cast.expr));
    TRY(check_cast(cast));
    // To a reference or a holder (`&s as &dyn Unit`, `Box::new(b) as Box<dyn Unit>`) `as` only coerces, which
    // leaves the value as it is: the number, character or bool is not converted to the holder's name.
    const auto* path = cast.ty.as<parser::Type::Path>();
    if (cast.ty.is<parser::Type::Ref>() || (path && !path->args.empty()))
        return {};
    emit(Op::Cast, str_const(cast.ty.name()));
    return {};
}

Outcome<void> Compiler::node(const Expr::Unary& unary) {
    if (unary.op.starts_with('&')) {
        return lend(*unary.operand, unary.op == "&mut" ? Lending::Mutable : Lending::Shared);
    }

    if (const Expr::Int* literal = negated_literal(unary))
        return integer_literal(*literal, true);
    TRY(expr(*unary.operand));
    if (unary.op == "*")
        TRY(check_deref(unary));
    emit(unary.op == "-" ? Op::Neg : unary.op == "!" ? Op::Not : Op::Deref);
    return {};
}

void Compiler::bin(std::string_view symbol, uint32_t compound) {
    emit(Op::Binary, std::ranges::find(code::OPERATOR_SYMBOLS, symbol) - code::OPERATOR_SYMBOLS.begin(), compound);
}

Outcome<void> Compiler::node(const Expr::Binary& binary) {
    if (binary.op != "&&" && binary.op != "||") {
        TRY(expr(*binary.lhs));
        TRY(expr(*binary.rhs));
        bin(binary.op);
        return {};
    }

    // Each side of `&&` and `||` ends its own temporaries.
    TRY(temporary_scope([&] { return expr(*binary.lhs); }));
    emit(Op::Dup);
    const uint32_t decided = emit(binary.op == "&&" ? Op::JumpIfNot : Op::JumpIf);
    emit(Op::Pop);
    TRY(temporary_scope([&] { return expr(*binary.rhs); }));
    land({decided});
    return {};
}

Outcome<void> Compiler::node(const Expr::Range& range) {
    uint32_t flags = range.inclusive ? code::RANGE_INCLUSIVE : 0;
    if (range.start) {
        TRY(expr(*range.start));
        flags |= code::RANGE_HAS_START;
    }
    if (range.end) {
        TRY(expr(*range.end));
        flags |= code::RANGE_HAS_END;
    }
    emit(Op::MakeRange, flags);
    return {};
}

Outcome<void> Compiler::node(const Expr::Assign& assign) {
    TRY(check_change(*assign.target, false));
    learn_holding(assign);
    return through_range(*assign.target) ? assign_through_part(assign) : assignment(assign);
}

Outcome<void> Compiler::assignment(const Expr::Assign& assign) {
    const Expr& target = *assign.target;
    if (const std::string* name = target.plain_name())
        TRY(assign_local(assign, *name));
    else if (const auto* member = target.as<Expr::Field>())
        TRY(assign_field(assign, *member));
    else if (const auto* element = target.as<Expr::Index>())
        TRY(assign_index(assign, *element));
    else if (const auto* unary = target.as<Expr::Unary>(); unary && unary->op == "*") {
        TRY(check_deref(*unary));
        TRY(assign_through(assign, *unary->operand));
    } else if (target.is<Expr::Tuple, Expr::Array>() && !is_compound(assign))
        TRY(assign_parts(target, *assign.value));
    else
        return error("geçersiz atama hedefi");

    const std::string* source = assign.value->plain_name();
    if (!is_compound(assign) && !(source && target.plain_name() && *source == *target.plain_name()))
        move_guards(std::span(&*assign.value, 1));
    emit(Op::Unit);
    return {};
}

// A compound assignment has left the target's old value on the stack.
Outcome<void> Compiler::assigned_value(const Expr::Assign& assign) {
    TRY(expr(*assign.value));
    if (is_compound(assign))
        bin(assign.op.substr(0, assign.op.size() - 1), code::COMPOUND);
    return {};
}

Outcome<void> Compiler::assign_local(const Expr::Assign& assign, const std::string& name) {
    if (name == "_" && !is_compound(assign)) {
        TRY(expr(*assign.value));
        emit(Op::Pop);
        return {};
    }
    const Local* local = lookup(name);
    if (!local)
        return error(base::format("'{}' tanımlı değil", name));
    if (is_compound(assign)) {
        TRY(expr(*assign.target));
        TRY(assigned_value(assign));
        // An operator gives the type of its typed operand, which the local is, unless a `&mut` or a closure has
        // stored an untyped value in it.
        if (local->boxed)
            declare_type(local->type);
    } else {
        TRY(typed(*assign.value, local->declared));
        if (!local->declared) {
            TRY(check_closures_without_signature(*assign.value));
            const Local* changed = changed_by_mut(*assign.value, nullptr);
            const Local* held = changed ? nullptr : untold_held(*assign.value);
            local->changes = changed ? std::optional(changed->slot) : held ? std::optional(held->slot) : std::nullopt;
            local->changes_guessed = held && !assign.value->plain_name();
        }
        // What the declarations leave untyped is given the type of the integer that the local holds when it runs.
        if (local->type.empty() && !local->borrows && may_be_untyped_integer(*assign.value))
            emit(Op::KeepType, local->slot);
    }
    emit(local->boxed ? Op::StoreCell : Op::Store, local->slot);
    return {};
}

Outcome<void> Compiler::assign_field(const Expr::Assign& assign, const Expr::Field& target) {
    TRY(receiver(*target.base));
    const parser::Type* declared = field_type(target.name);
    if (is_compound(assign)) {
        emit(Op::Dup);
        emit(Op::GetField, str_const(target.name));
        TRY(assigned_value(assign));
        declare_type(integer_type(declared));
    } else {
        TRY(typed(*assign.value, declared));
    }
    emit(Op::SetField, str_const(target.name));
    return {};
}

Outcome<void> Compiler::assign_index(const Expr::Assign& assign, const Expr::Index& target) {
    TRY(receiver(*target.base));
    TRY(expr(*target.index));
    if (is_compound(assign)) {
        // Both are needed twice, for the read and for the write, but are evaluated once.
        const uint32_t position = store_temporary();
        const uint32_t container = store_temporary();
        for (int use = 0; use < 2; ++use) {
            emit(Op::Load, container, code::SHARE);
            emit(Op::Load, position);
        }
        emit(Op::Index);
        TRY(assigned_value(assign));
    } else {
        TRY(typed(*assign.value, element_type_of(*target.base)));
    }
    emit(Op::SetIndex);
    return {};
}

Outcome<void> Compiler::assign_through(const Expr::Assign& assign, const Expr& reference) {
    TRY(expr(reference));
    if (is_compound(assign)) {
        emit(Op::Dup);
        emit(Op::Deref);
    }
    TRY(assigned_value(assign));
    emit(Op::StoreRef);
    return {};
}

Outcome<void> Compiler::node(const Expr::StructLit& literal) {
    const Segments path = resolve_self(literal.path);
    const StructInfo* record = find_struct(path);
    if (!record) {
        const VariantInfo variant = TRY(resolve_variant(path));
        TRY(field_values(literal, program.types[variant.type].variants[variant.index].fields, variant.field_types, ""));
        return make_variant(variant);
    }
    if (literal.base)
        return updated_struct(literal, *record);

    const std::string owner = path.back() + " yapısında ";
    TRY(field_values(literal, record->fields, record->field_types, owner));
    for (const auto& written : literal.fields) {
        if (!std::ranges::contains(record->fields, written.name))
            return error(base::format("{}'{}' alanı yok", owner, written.name));
    }
    emit(Op::MakeStruct, record->type, record->fields.size());
    for (const auto& written : literal.fields)
        move_guards(std::span(&written.value, 1));
    return {};
}

// `Point { x: 1, ..base }` changes a copy of the base.
Outcome<void> Compiler::updated_struct(const Expr::StructLit& literal, const StructInfo& record) {
    if (is_default_call(*literal.base))
        TRY(default_value(parser::Type(parser::Type::Path{resolve_self(literal.path).back(), {}})));
    else
        TRY(expr(*literal.base));
    emit(Op::CallMethod, str_const("clone"));
    for (const auto& [name, value] : literal.fields) {
        emit(Op::Dup);
        const auto position = std::ranges::find(record.fields, name) - record.fields.begin();
        const bool declared = record.field_types && static_cast<size_t>(position) < record.field_types->size();
        TRY(typed(value, declared ? &(*record.field_types)[position] : nullptr));
        emit(Op::SetField, str_const(name));
    }
    return {};
}

// Pushes the values in the order of the declaration. `owner` begins the complaint about a missing one.
Outcome<void> Compiler::field_values(const Expr::StructLit& literal, const std::vector<std::string>& declared,
                                     const std::vector<parser::Type>* types, std::string_view owner) {
    for (size_t at = 0; at < declared.size(); ++at) {
        const auto written = std::ranges::find(literal.fields, declared[at], &Expr::NamedField::name);
        if (written == literal.fields.end())
            return error(base::format("{}'{}' alanı eksik", owner, declared[at]));
        const parser::Type* type = types && at < types->size() ? &(*types)[at] : nullptr;
        if (type && is_default_call(written->value))
            TRY(default_value(*type));
        else
            TRY(typed(written->value, type));
    }
    return {};
}

// A field declared as an f32, or with f32s inside, types the untyped floats that it is given, as a `let` does. An
// f64 that the program writes is left untyped, which acts as one; one that inference finds is named where it meets a
// value that inference does not follow, which must then be no f32.
// Of a type that holds f64s too, only the untyped floats where its f32s lie become f32s.
Outcome<void> Compiler::declare_float_type(const parser::Type& declared) {
    if (declared.is<parser::Type::Path>() && declared.name() == "f32") {
        declare_type("f32");
    } else if (declared.is<parser::Type::Path>() && declared.name() == "f64" && is_inferred(&declared)) {
        emit(Op::Cast, str_const(":f64"));
    } else if (holds_f32(declared) && holds_f64(declared)) {
        const auto places = f32_places(declared);
        if (!places)
            return error("bu türde hem f32 hem f64 var ve f32'lerin yeri izlenmiyor: türü parça parça yazın");
        emit(Op::Const, str_const(*places));
        emit(Op::CallBuiltin, str_const(code::F32_INSIDE), 2);
    } else if (holds_f32(declared)) {
        emit(Op::CallBuiltin, str_const(code::F32_INSIDE), 1);
    }
    return {};
}

// A `move` closure keeps a copy of a variable that it assigns to, in a cell of its own that its calls share, so the
// change is not seen outside; it copies every other `Copy` value that it takes too.
void Compiler::copy_into_cell(const Local& local) {
    load_local(local, code::COPY);
    const uint32_t slot = store_temporary();
    emit(Op::BoxLocal, slot);
    emit(Op::LoadRef, slot);
}

// A closure is a function of its own, which receives what it captures in front of its arguments.
Outcome<void> Compiler::closure(const Expr::Closure& closure) {
    const bool borrows =
        std::ranges::any_of(args_given_borrows, [&](const Expr& arg) { return arg.as<Expr::Closure>() == &closure; });
    Names param_names;
    std::vector<const Pat*> patterns;
    std::vector<const parser::Type*> declared;
    for (size_t at = 0; at < closure.params.size(); ++at) {
        pat_names(closure.params[at], param_names);
        patterns.push_back(&closure.params[at]);
        const bool typed = at < closure.param_types.size() && closure.param_types[at];
        declared.push_back(typed ? &*closure.param_types[at] : nullptr);
    }

    std::vector<Local> captures;
    std::vector<std::pair<size_t, uint32_t>> untold; // captures of untold collections, with their bindings' slots
    std::vector<Expr> moved;                         // the guards that a `move` closure takes
    for (const std::string& name : expr_names(*closure.body)) {
        if (const Local* local = lookup(name); local && !param_names.contains(name)) {
            if (closure.moves && local->guard)
                moved.emplace_back(Expr::Path{{name}, fn_state.line});
            if (closure.moves && local->boxed)
                copy_into_cell(*local);
            else if (closure.moves && !local->borrows)
                load_local(*local, code::COPY); // a Copy value is the closure's own, as Rust's `move` copies it
            else
                borrow_local(*local);
            Local& capture = captures.emplace_back(name, captures.size(), local->boxed);
            capture.type = local->type;
            capture.declared = local->declared;
            // A capture is not `mut` unless its binding is, and a `let x;` is given its value outside the closure.
            capture.access = local->access == Access::Later ? effective_access(*local) : local->access;
            capture.record = local->record;
            capture.holds = local->holds;
            capture.list_form = local->list_form;
            capture.element_form = local->element_form;
            // What the closure puts into a collection that nothing has told, itself or through a `&mut` of it,
            // tells it outside too.
            if (const Local* changed = changed_by(*local); changed && changed->untold_elements) {
                capture.untold_elements = true;
                untold.emplace_back(captures.size() - 1, changed->slot);
            }
        }
    }

    const uint32_t capture_count = captures.size();
    const auto noted = fn_state.closure_holdings.find(&closure);
    const std::vector<Holding> given =
        noted == fn_state.closure_holdings.end() ? std::vector<Holding>() : noted->second;
    const uint32_t index = add_function(base::format("closure#{}", ++closure_count));
    FnState enclosing = std::exchange(fn_state, {.around = fn_state.around,
                                                 .line = fn_state.line,
                                                 .boxed = scan_boxed(*closure.body),
                                                 .scopes = {std::move(captures)},
                                                 .next_slot = capture_count});
    TRY(parameters(patterns, declared, borrows));
    // A parameter's list is of the form of what the call that the closure is given to hands it, where that tells.
    BoundForms forms;
    for (const Pat* pat : patterns)
        forms_bound_by(*pat, {}, forms);
    if (const auto given = closure_forms.find(&closure); given != closure_forms.end()) {
        forms.append_range(given->second);
        closure_forms.erase(given);
    }
    take_forms(forms, capture_count);
    for (size_t at = 0; at < patterns.size(); ++at) {
        const auto* bind = patterns[at]->as<Pat::Bind>();
        const std::string_view inferred = bind ? inferred_binding(*bind) : std::string_view();
        if (at < closure.param_types.size() && closure.param_types[at])
            type_parameter(*patterns[at], *closure.param_types[at]);
        else if (!inferred.empty())
            type_parameter(*patterns[at], *integer_type_node(inferred));
        if (at < closure.param_types.size() && closure.param_types[at])
            hold_bindings(*patterns[at], holding_of_type(*closure.param_types[at]), 0);
        else if (at < given.size())
            hold_bindings(*patterns[at], given[at], 0);
        else if (given.empty())
            hold_bindings(
                *patterns[at],
                {.kind = Holding::Kind::Parameter, .closure = &closure, .parameter = static_cast<uint32_t>(at)}, 0);
    }
    fn_state.returns = closure.ret ? &*closure.ret : nullptr;
    // Its result, by its body's value or a `return`, may not borrow a temporary that it drops as it returns.
    if (const auto* body = closure.body->as<Expr::Block>()) {
        fn_state.body = &body->block;
    } else {
        TRY(check_unbraced_borrow(*closure.body));
        TRY(check_returned_borrow(*closure.body));
    }
    TRY(typed(*closure.body, fn_state.returns));
    note_value_holding(*closure.body);
    TRY(finish_function(index, capture_count + patterns.size()));

    std::vector<uint32_t> told;
    for (const auto& [capture, slot] : untold) {
        if (!fn_state.scopes.empty() && capture < fn_state.scopes.front().size() &&
            !fn_state.scopes.front()[capture].untold_elements)
            told.push_back(slot);
    }
    fn_state = std::move(enclosing);
    for (const auto& scope : told.empty() ? std::span<const std::vector<Local>>() : std::span(fn_state.scopes)) {
        for (const Local& local : scope) {
            if (std::ranges::contains(told, local.slot))
                local.untold_elements = false;
        }
    }
    emit(Op::MakeClosure, index, capture_count);
    move_guards(moved);
    return {};
}

} // namespace kovra::zyl::compiler
