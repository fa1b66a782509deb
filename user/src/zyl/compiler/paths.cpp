// What names mean: paths as values, calls, places and enum variants. A call that nothing here resolves is left to
// the machine as a built-in function, so a misspelt one fails only when it runs.
#include <algorithm>
#include <limits>
#include <numbers>

#include "base/scope.h"
#include "base/text.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/type_terms.h"

namespace kovra::zyl::compiler {
namespace {

// The bits of each integer type.
constexpr std::pair<std::string_view, int> INTEGER_TYPES[] = {
    {"i8", 8}, {"i16", 16}, {"i32", 32}, {"i64", 64}, {"i128", 128}, {"isize", 64},
    {"u8", 8}, {"u16", 16}, {"u32", 32}, {"u64", 64}, {"u128", 128}, {"usize", 64},
};

// `u8::MAX`, `i32::MIN` and `u64::BITS` as the bits of the value, which a cast to the type then reads.
std::optional<std::pair<unsigned __int128, std::string_view>> integer_name(std::string_view key) {
    using Bits = unsigned __int128;
    for (const auto& [type, bits] : INTEGER_TYPES) {
        const auto constant = base::strip_prefix(key, type);
        if (!constant || !constant->starts_with("::"))
            continue;
        const bool is_signed = type.starts_with('i');
        const Bits top = Bits{1} << (bits - 1);
        if (*constant == "::MAX")
            return std::pair(is_signed ? top - 1 : top - 1 + top, type);
        if (*constant == "::MIN")
            return std::pair(is_signed ? 0 - top : 0, type);
        if (*constant == "::BITS")
            return std::pair(Bits(bits), std::string_view("u32"));
    }
    return std::nullopt;
}

constexpr std::pair<std::string_view, double> FLOAT_LIMITS[] = {
    {"MAX", std::numeric_limits<double>::max()},           {"MIN", std::numeric_limits<double>::lowest()},
    {"MIN_POSITIVE", std::numeric_limits<double>::min()},  {"EPSILON", std::numeric_limits<double>::epsilon()},
    {"INFINITY", std::numeric_limits<double>::infinity()}, {"NEG_INFINITY", -std::numeric_limits<double>::infinity()},
    {"NAN", std::numeric_limits<double>::quiet_NaN()},
};

constexpr std::pair<std::string_view, float> SINGLE_LIMITS[] = {
    {"MAX", std::numeric_limits<float>::max()},           {"MIN", std::numeric_limits<float>::lowest()},
    {"MIN_POSITIVE", std::numeric_limits<float>::min()},  {"EPSILON", std::numeric_limits<float>::epsilon()},
    {"INFINITY", std::numeric_limits<float>::infinity()}, {"NEG_INFINITY", -std::numeric_limits<float>::infinity()},
    {"NAN", std::numeric_limits<float>::quiet_NaN()},
};

// Each as a double; an f32 one is that double rounded, as the constants of Rust's f32 are the same decimals.
constexpr std::pair<std::string_view, double> FLOAT_CONSTANTS[] = {
    {"E", std::numbers::e},
    {"PI", std::numbers::pi},
    {"TAU", 2 * std::numbers::pi},
    {"SQRT_2", std::numbers::sqrt2},
    {"FRAC_1_SQRT_2", 1 / std::numbers::sqrt2},
    {"LN_2", std::numbers::ln2},
    {"LN_10", std::numbers::ln10},
    {"LOG2_E", std::numbers::log2e},
    {"LOG10_E", std::numbers::log10e},
    {"LOG2_10", 3.32192809488736234787031942948939018},
    {"LOG10_2", 0.301029995663981195213738894724493027},
    {"FRAC_PI_2", std::numbers::pi / 2},
    {"FRAC_PI_3", std::numbers::pi / 3},
    {"FRAC_PI_4", std::numbers::pi / 4},
    {"FRAC_PI_6", std::numbers::pi / 6},
    {"FRAC_PI_8", std::numbers::pi / 8},
    {"FRAC_1_PI", std::numbers::inv_pi},
    {"FRAC_2_PI", 2 * std::numbers::inv_pi},
    {"FRAC_2_SQRT_PI", 2 * std::numbers::inv_sqrtpi},
};

std::optional<double> named(const auto& table, std::string_view name) {
    const auto found = std::ranges::find_if(table, [&](const auto& row) { return row.first == name; });
    return found == std::end(table) ? std::nullopt : std::optional<double>(found->second);
}

// `f64::MAX`, `f32::NAN`, `std::f32::consts::PI` and `consts::E`: an f32 one with its type, "f32", and an f64 one
// untyped, as which it works fastest.
std::optional<std::pair<double, std::string_view>> float_name(const Segments& path) {
    const auto segment = [&](size_t from_end) -> std::string_view {
        return path.size() > from_end ? std::string_view(path[path.size() - 1 - from_end]) : "";
    };
    const std::string_view type = segment(1) == "consts" ? segment(2) : segment(1);
    const bool single = type == "f32";
    if (segment(1) == "consts") {
        const auto value = named(FLOAT_CONSTANTS, path.back());
        if (!value)
            return std::nullopt;
        return std::pair(single ? double(float(*value)) : *value, single ? type : "");
    }
    if (type != "f32" && type != "f64")
        return std::nullopt;
    const auto value = single ? named(SINGLE_LIMITS, path.back()) : named(FLOAT_LIMITS, path.back());
    return value.transform([&](double real) { return std::pair(real, single ? type : ""); });
}

// The types whose functions are built into the machine.
constexpr std::string_view LIBRARY_TYPES[] = {"Vec",      "VecDeque", "String", "HashMap", "HashSet", "BTreeMap",
                                              "BTreeSet", "Box",      "Rc",     "RefCell", "char"};

// The segment before the last; empty when there is none.
std::string_view qualifier(const Segments& path) {
    return path.size() > 1 ? std::string_view(path[path.size() - 2]) : "";
}

template <typename Value>
const Value* find(const ByName<Value>& table, std::string_view name) {
    const auto entry = table.find(name);
    return entry == table.end() ? nullptr : &entry->second;
}

} // namespace

// None for a call of what is not a path (`make()(3)`).
std::string segs(const Segments& path) {
    if (path.empty())
        return {};
    return path.size() == 1 ? path.back() : base::format("{}::{}", qualifier(path), path.back());
}

Segments Compiler::resolve_self(Segments path) const {
    if (fn_state.around.self_type)
        std::ranges::replace(path, "Self", *fn_state.around.self_type);
    return path;
}

// A bare name belongs to the first enum that has such a variant.
Outcome<Compiler::VariantInfo> Compiler::resolve_variant(const Segments& path) const {
    if (const auto* candidates = find(variants, path.back())) {
        const uint32_t* type = find(enums, qualifier(path));
        for (const VariantInfo& candidate : *candidates) {
            if (path.size() == 1 || (type && *type == candidate.type))
                return candidate;
        }
    }
    return error("bilinmeyen varyant " + segs(path));
}

Outcome<void> Compiler::make_variant(const VariantInfo& variant) {
    if (variant.field_count > code::MAX_VARIANT_FIELDS || variant.index >= code::MAX_VARIANTS)
        return error(base::format("bir varyant en çok {} alan alır", code::MAX_VARIANT_FIELDS));
    emit(Op::MakeEnum, variant.type, code::pack_variant(variant.index, variant.field_count));
    return {};
}

// `Shape::Circle` is a variant even when there is a struct `Circle`.
const Compiler::StructInfo* Compiler::find_struct(const Segments& path) const {
    return enums.contains(qualifier(path)) ? nullptr : find(structs, path.back());
}

std::optional<uint32_t> Compiler::find_function(std::string_view key) const {
    for (const NestedFns* nested = fn_state.around.nested_fns.get(); nested; nested = nested->outer.get()) {
        if (const uint32_t* index = find(nested->fns, key))
            return *index;
    }
    const uint32_t* index = find(fns, key);
    return index ? std::optional(*index) : std::nullopt;
}

// Outside an impl, as in a nested function, `Self::name` is the one associated function of that name.
std::optional<uint32_t> Compiler::only_function_of_any_type(const Segments& path) const {
    if (qualifier(path) != "Self")
        return std::nullopt;

    const std::string ending = "::" + path.back();
    const auto matches = [&](const auto& entry) { return entry.first.ends_with(ending); };
    if (std::ranges::count_if(fns, matches) != 1)
        return std::nullopt;
    return std::ranges::find_if(fns, matches)->second;
}

// A constant has no storage: its expression is compiled anew wherever it is used.
Outcome<void> Compiler::expand_const(std::string_view name) {
    ConstInfo& named = consts.find(name)->second;
    if (std::exchange(named.expanding, true))
        return error(base::format("'{}' sabiti kendi kendine başvuruyor", name));
    TRY(typed(named.value, named.type ? &*named.type : nullptr));
    named.expanding = false;
    return {};
}

// Compiles a place: the stored value itself is pushed, never a copy, so that it can be changed.
Outcome<void> Compiler::receiver(const Expr& place) {
    if (const Local* local = local_named_by(place)) {
        load_local(*local, code::SHARE);
        return {};
    }
    if (const auto* unary = place.as<Expr::Unary>(); unary && unary->op != "-" && unary->op != "!")
        return deeper([&] { return receiver(*unary->operand); });
    if (const auto* member = place.as<Expr::Field>())
        return deeper([&] { return field(*member, code::SHARE); });
    if (const auto* element = place.as<Expr::Index>())
        return deeper([&] { return index(*element, code::SHARE); });
    return expr(place);
}

// `Vec::new` or `String::from` as a value, which `or_insert_with` and `map` call: a closure of one parameter that hands
// it on, for a built-in function takes what it needs of its arguments and leaves the rest.
Outcome<void> Compiler::builtin_as_value(const Segments& path) {
    const uint32_t line = fn_state.line;
    Expr argument(Expr::Path{{"value"}, line});
    std::vector<Expr> arguments;
    arguments.push_back(std::move(argument));
    Expr call(Expr::Call{Expr(Expr::Path{path, line}), std::move(arguments), line});
    std::vector<Pat> params;
    params.push_back(Pat(Pat::Bind{"value", false}));
    TRY(node(Expr::Closure{std::move(params), std::move(call)}));
    program.funcs[fn_state.code.back().a].name = base::format("{}{}", code::LIBRARY_FUNCTION, segs(path));
    return {};
}

Outcome<void> Compiler::field(const Expr::Field& field, uint32_t sharing) {
    fn_state.line = field.line;
    TRY(receiver(*field.base));
    emit(Op::GetField, str_const(field.name), sharing);
    return {};
}

Outcome<void> Compiler::index(const Expr::Index& index, uint32_t sharing) {
    TRY(receiver(*index.base));
    TRY(expr(*index.index));
    emit(Op::Index, sharing);
    return {};
}

Outcome<uint32_t> Compiler::args(std::span<const Expr> list) {
    for (const Expr& argument : list)
        TRY(expr(argument));
    return list.size();
}

Outcome<void> Compiler::node(const Expr::Path& written) {
    const Segments path = resolve_self(written.segments);
    const std::string key = segs(path);

    if (const Local* local = lookup(key)) {
        load_local(*local, code::COPY);
        hand_over_guard(written, *local);
    } else if (const auto integer = integer_name(key)) {
        wide_int(integer->first, integer->second);
    } else if (const auto number = float_name(path)) {
        emit(Op::Const, constant(number->first));
        if (!number->second.empty())
            emit(Op::Cast, str_const(base::format(":{}", number->second)));
    } else if (consts.contains(path.back())) {
        return expand_const(path.back());
    } else if (const auto function = find_function(key).or_else([&] { return find_function(path.back()); })) {
        emit(Op::MakeClosure, *function);
    } else if (const auto variant = resolve_variant(path)) {
        return variant->field_count == 0 ? make_variant(*variant) : error(key + " argüman ister");
    } else if (const StructInfo* record = find_struct(path); record && record->fields.empty()) {
        emit(Op::MakeStruct, record->type);
    } else if (std::ranges::contains(LIBRARY_TYPES, qualifier(path))) {
        return builtin_as_value(path);
    } else {
        return error(base::format("'{}' bulunamadı", key));
    }
    return {};
}

// A struct or a variant keeps what it is given; a function takes a `&mut` for the call alone.
Outcome<void> Compiler::node(const Expr::Call& expr) {
    if (!lends_part(expr.args))
        return called(expr);
    const auto* path = expr.callee->as<Expr::Path>();
    const Segments callee = path ? resolve_self(path->segments) : Segments{};
    const bool keeps = path && (find_struct(callee) || resolve_variant(callee).has_value());
    return lending_parts(expr.args, !keeps, [&] { return called(expr); });
}

Outcome<void> Compiler::called(const Expr::Call& expr) {
    const auto outer = std::exchange(fn_state.moved_arguments, expr.args);
    const base::OnExit restore{[&] { fn_state.moved_arguments = outer; }};
    if (const Local* local = local_named_by(*expr.callee))
        load_local(*local, code::SHARE);
    else if (const auto* path = expr.callee->as<Expr::Path>()) {
        const bool defaults = expr.args.empty() && (path->segments == Segments{"Default", "default"} ||
                                                    path->segments == Segments{"default"});
        // A declared tuple or array, which the place hands on with the call.
        if (defaults && path->generics.size() == 1 &&
            (path->generics.front().is<parser::Type::Tuple>() || path->generics.front().is<parser::Type::Slice>()))
            return default_value(path->generics.front());
        if (const std::string_view type = inferred_target(&expr); !type.empty() && defaults)
            return default_value(*integer_type_node(type));
        // A default of the type that inference found, and where it found none, no value of another type.
        if (defaults) {
            if (const parser::Type* type = inferred_default(&expr))
                return default_value(*type);
            emit(Op::Const, str_const(code::UNTOLD_DEFAULT));
            raise();
            return {};
        }
        const Segments callee = resolve_self(path->segments);
        if (is_conversion(callee) && expr.args.size() == 1)
            return conversion_into(expr.args.front(), inferred_target(&expr));
        TRY(call(callee, expr.args));
        TRY(check_closures_given_to_type_parameters(callee, expr.args));
        release_dropped(callee, expr.args);
        move_guards(expr.args);
        return {};
    } else
        TRY(this->expr(*expr.callee));

    emit(Op::CallValue, TRY(args(expr.args)));
    move_guards(expr.args);
    return {};
}

PathReceiver library_method_by_path(const Segments& path) {
    // By type, the methods that a path reaches: the type's own and its prelude traits' (`Vec::extend`,
    // `Vec::clone`), not those of what it derefs to (`Vec::sort`, `String::trim`), which rustc does not find so.
    struct Methods {
        std::string_view type;
        std::string_view changing; // those that take `&mut self`
        std::string_view reading;  // those that take `&self`
    };
    constexpr Methods BY_TYPE[] = {
        {"Vec", "push pop insert remove clear truncate append extend extend_from_slice dedup swap_remove resize",
         "len is_empty capacity as_slice clone"},
        {"VecDeque", "push_back push_front pop_back pop_front insert remove clear truncate append extend",
         "len is_empty contains get front back iter clone"},
        {"String", "push push_str pop insert insert_str remove clear truncate", "len is_empty capacity as_str clone"},
        {"str", "",
         "len is_empty chars bytes lines trim starts_with ends_with contains to_uppercase to_lowercase "
         "split_whitespace to_string"},
        {"HashMap", "insert remove clear", "len is_empty get contains_key keys values iter clone"},
        {"BTreeMap", "insert remove clear", "len is_empty get contains_key keys values iter clone"},
        {"HashSet", "insert remove clear", "len is_empty contains iter clone"},
        {"BTreeSet", "insert remove clear", "len is_empty contains iter clone"},
        {"Option", "", "is_some is_none as_ref iter"},
        {"[]", "sort sort_unstable reverse swap fill",
         "len is_empty first last get contains iter to_vec starts_with ends_with"},
    };
    const auto among = [&](std::string_view names) {
        return std::ranges::contains(names | std::views::split(' '), std::string_view(path.back()),
                                     [](auto name) { return std::string_view(name.begin(), name.end()); });
    };
    for (const Methods& methods : BY_TYPE) {
        if (path.size() != 2 || path.front() != methods.type)
            continue;
        if (among(methods.changing))
            return PathReceiver::Unique;
        return among(methods.reading) ? PathReceiver::Shared : PathReceiver::None;
    }
    return PathReceiver::None;
}

// A function called with more or fewer arguments than it declares would go wrong only inside, far from the call.
Outcome<void> Compiler::check_arity(uint32_t function, size_t given) {
    const code::Func& callee = program.funcs[function];
    if (given != callee.arity)
        return error(base::format("'{}' {} argüman ister, {} verildi", callee.name, callee.arity, given));
    return {};
}

Outcome<void> Compiler::call(const Segments& path, std::span<const Expr> arguments) {
    const std::string key = segs(path);
    if (TRY(trait_call(path, arguments)))
        return {};
    if (const auto chosen =
            path.size() == 2 && path.back() == "from" ? conversions.find(path.front()) : conversions.end();
        chosen != conversions.end())
        return conversion_call(chosen->first, arguments);
    // A number's `from` converts as `into` does.
    const bool number = !integer_type_named(path.front()).empty() || path.front() == "f64" || path.front() == "f32";
    if (path.size() == 2 && path.back() == "from" && arguments.size() == 1 && number && !find_function(key))
        return conversion_into(arguments.front(), path.front());
    // Rust's own `impl From<T> for T` of a type of the program's that writes none.
    if (path.size() == 2 && path.back() == "from" && arguments.size() == 1 && is_own_type(path.front()) &&
        !find_function(key))
        return expr(arguments.front());
    if (const auto function = find_function(key)) {
        TRY(check_arity(*function, arguments.size()));
        TRY(check_generic_arguments(*function, arguments));
        emit(Op::Call, *function, TRY(typed_args(arguments, parameter_types[*function])));
        return {};
    }

    // `T::default()`, which `Default::default()` becomes where the type of the `let` is known.
    if (path.size() >= 2 && path.back() == "default" && path[path.size() - 2] != "Default" && arguments.empty())
        return default_value(parser::Type(parser::Type::Path{path[path.size() - 2], {}}));

    if (const StructInfo* record = find_struct(path); record && record->is_tuple) {
        if (arguments.size() != record->fields.size())
            return error(base::format("{} {} alan alır", path.back(), record->fields.size()));
        emit(Op::MakeStruct, record->type, TRY(typed_args(arguments, record->field_types)));
        return {};
    }

    if (const auto variant = resolve_variant(path); variant && !key.contains("::from")) {
        if (arguments.size() != variant->field_count)
            return error(base::format("{} {} değer alır", key, variant->field_count));
        TRY(typed_args(arguments, variant->field_types));
        return make_variant(*variant);
    }

    const auto function = only_function_of_any_type(path);
    if (!function && !arguments.empty() && TRY(library_method_call(path, arguments)))
        return {};
    if (function)
        TRY(check_arity(*function, arguments.size()));
    const uint32_t count = function ? TRY(typed_args(arguments, parameter_types[*function])) : TRY(args(arguments));
    if (function)
        emit(Op::Call, *function, count);
    else
        emit(Op::CallBuiltin, str_const(key), count);
    return {};
}

// `Vec::push(v, x)` is the method call `v.push(x)` on the place that `v` lends (`&mut w`) or refers to, where the
// first argument surely gives the method what it takes: a `&mut` for one that changes it, a `&` or a `&mut` for one
// that reads it, borrowed where it is written or held by a binding that is such a reference or a closure's parameter
// that this call tells the type of. Any other stays a call of the path, which the machine stops at by its name.
Outcome<bool> Compiler::library_method_call(const Segments& path, std::span<const Expr> arguments) {
    const PathReceiver takes = library_method_by_path(path);
    if (takes == PathReceiver::None)
        return false;
    const Expr& given = arguments.front();
    // What the place is, as declared or as inference found it, must be of the path's type (a `str` of a `String` by
    // deref): `Vec::push(&mut r, 1)` of an `Rc<Vec<i32>>` or `Vec::len(&s)` of a `String` is refused by rustc.
    const auto of_type = [&](const Expr& place) {
        const Local* local = local_named_by(place);
        const parser::Type* type = local ? local->declared : nullptr;
        while (type && type->is<parser::Type::Ref>())
            type = &*type->as<parser::Type::Ref>()->inner;
        const std::string_view name = type && type->is<parser::Type::Path>() ? type->name() : "";
        if (path.front() == "str" ? name == "String" || name == "str" || terms::is_text_type(name)
                                  : name == path.front())
            return true;
        // A slice's, of what derefs to one: a `Vec`, an array or a slice.
        if (path.front() == "[]") {
            const std::string_view form = list_form_of(place, false);
            const auto* part = place.as<Expr::Index>();
            return (type && (type->is<parser::Type::Slice>() || name == "Vec")) || form == "Vec" || form == "array" ||
                   form == "slice" ||
                   (part && part->index->is<Expr::Range>() && !list_form_of(*part->base, false).empty() &&
                    list_form_of(*part->base, false) != "?");
        }
        return (path.front() == "Vec" || path.front() == "VecDeque") && list_form_of(place, false) == path.front();
    };
    bool fits = false;
    if (const auto* borrow = given.as<Expr::Unary>(); borrow && (borrow->op == "&mut" || borrow->op == "&"))
        fits = (borrow->op == "&mut" || takes == PathReceiver::Shared) && of_type(*borrow->operand);
    else if (const Local* local = local_named_by(given)) {
        using Kind = Holding::Kind;
        const auto* declared = local->declared ? local->declared->as<parser::Type::Ref>() : nullptr;
        const Kind kind = local->holds.kind;
        // A closure's parameter whose type nothing writes is the reference that the call tells it to be.
        fits = declared ? (declared->mutable_ || takes == PathReceiver::Shared) && of_type(given)
                        : (kind == Kind::Parameter && !local->declared) ||
                              ((kind == Kind::Unique || (kind == Kind::Shared && takes == PathReceiver::Shared)) &&
                               of_type(given));
    }
    if (!fits)
        return false;
    // The borrow is made as an argument's is, so a `&mut` of what may not change is refused as there.
    TRY(expr(given));
    const uint32_t count = TRY(args(arguments.subspan(1)));
    const std::string hint = path.back() == "capacity" && count == 0 ? capacity_hint(given, nullptr) : "";
    emit(Op::CallMethod, str_const(hint.empty() ? path.back() : base::format("capacity:{}", hint)), count);
    return true;
}

Outcome<void> Compiler::default_value(const parser::Type& type) {
    const std::string_view name = type.name();
    const auto* path = type.as<parser::Type::Path>();
    const auto inner = [&]() -> Outcome<void> {
        if (!path || path->args.empty())
            return error(base::format("{} için varsayılan değer bilinmiyor: içindeki tür yazılmalı", name));
        TRY(default_value(path->args.front()));
        return {};
    };

    if (const auto* tuple = type.as<parser::Type::Tuple>()) {
        for (const parser::Type& element : tuple->elems)
            TRY(default_value(element));
        emit(tuple->elems.empty() ? Op::Unit : Op::MakeTuple, tuple->elems.size());
    } else if (const auto* array = type.as<parser::Type::Slice>(); array && array->array) {
        // An array has a default up to 32 elements, each its element's; rustc finds none for a longer one.
        constexpr uint64_t LONGEST = 32;
        // A length that a `const` of the program's gives as a number is that number.
        std::optional<uint64_t> length = array->length;
        if (const auto named = array->length_name.empty() ? consts.end() : consts.find(array->length_name);
            !length && named != consts.end()) {
            if (const auto* number = named->second.value.as<Expr::Int>(); number && number->upper == 0)
                length = static_cast<uint64_t>(number->value);
        }
        if (!length) {
            emit(Op::Const, str_const(code::UNTOLD_DEFAULT));
            raise();
            return {};
        }
        if (*length > LONGEST)
            return error(base::format("[_; {}] dizisinin varsayılan değeri yok: en çok {} öğeli bir dizinin vardır, "
                                      "rustc bunu derlemez (E0277)",
                                      *length, LONGEST));
        for (uint64_t at = 0; at < *length; ++at)
            TRY(default_value(*array->elem));
        emit(Op::MakeList, *length, code::MAY_BE_COPY);
    } else if (std::ranges::contains(INTEGER_TYPES, name, &std::pair<std::string_view, int>::first)) {
        int_(0);
        declare_type(name);
    } else if (name == "f64" || name == "f32") {
        float_(0.0);
    } else if (name == "bool") {
        emit(Op::False);
    } else if (name == "char") {
        TRY(node(Expr::Char{U'\0'}));
    } else if (name == "String" || name == "str") {
        emit(Op::Const, str_const(""));
    } else if (name == "Vec" || name == "VecDeque") {
        emit(Op::MakeList, 0);
    } else if (name == "HashMap" || name == "HashSet" || name == "BTreeMap" || name == "BTreeSet") {
        emit(Op::CallBuiltin, str_const(base::format("{}::new", name)), 0);
    } else if (name == "Option") {
        TRY(node(Expr::Path{{"None"}, fn_state.line}));
    } else if (name == "Box") {
        TRY(inner());
    } else if (name == "Rc" || name == "RefCell" || name == "Cell") {
        TRY(inner());
        emit(Op::CallBuiltin, str_const(base::format("{}::new", name)), 1);
    } else if (const auto function = find_function(base::format("{}::default", name))) {
        TRY(check_arity(*function, 0));
        emit(Op::Call, *function, 0);
    } else if (const StructInfo* record = find_struct({std::string(name)});
               record && record->derives_default && record->field_types) {
        for (const parser::Type& field : *record->field_types)
            TRY(default_value(field));
        emit(Op::MakeStruct, record->type, record->field_types->size());
    } else if (name.empty()) {
        return error("bu türün varsayılan değeri bilinmiyor");
    } else {
        // A name that the compiler does not know, such as a generic parameter, is left to the machine, which refuses
        // it if the program gets there.
        emit(Op::CallBuiltin, str_const(base::format("{}::default", name)), 0);
    }
    return {};
}

// A turbofish travels with the name, as in "collect:Vec".
namespace {

// An index made of names, numbers and operators, which gives the same each time it is worked out.
bool is_plain_index(const Expr& index) {
    if (index.plain_name() || index.is<Expr::Int>())
        return true;
    if (const auto* binary = index.as<Expr::Binary>())
        return is_plain_index(*binary->lhs) && is_plain_index(*binary->rhs);
    return false;
}

// A local, or a field or element of one, however its indexes are worked out.
bool is_place(const Expr& place) {
    if (const auto* field = place.as<Expr::Field>())
        return is_place(*field->base);
    if (const auto* element = place.as<Expr::Index>())
        return is_place(*element->base);
    return place.plain_name() != nullptr;
}

// A `&mut` that a collection or an `Option` of the library lends (`m.get_mut(&k).unwrap()`,
// `v.iter_mut().next().unwrap()`, `o.as_mut()?`, a part of what a map's `iter_mut` gives), which the machine hands
// over as the value itself rather than as a way to the place that holds it.
bool lent_by_library(const Expr& expr) {
    if (const auto* field = expr.as<Expr::Field>())
        return lent_by_library(*field->base);
    if (const auto* tried = expr.as<Expr::Try>())
        return lent_by_library(*tried->expr);
    const auto* call = expr.as<Expr::MethodCall>();
    if (!call)
        return false;
    static const std::set<std::string_view> lenders = {"iter_mut",  "values_mut", "last_mut", "first_mut",
                                                       "front_mut", "back_mut",   "as_mut",   "as_deref_mut"};
    if (lenders.contains(call->method) || (call->method == "get_mut" && call->args.size() == 1))
        return true;
    // What hands on the `&mut`s it is given, one of them or a walk of them.
    static const std::set<std::string_view> handing_on = {
        "unwrap", "expect",     "next",       "next_back", "last",   "nth",        "nth_back",   "find",
        "rev",    "skip",       "take",       "step_by",   "filter", "skip_while", "take_while", "peekable",
        "fuse",   "max_by_key", "min_by_key", "max_by",    "min_by", "enumerate",  "zip",        "chain"};
    return handing_on.contains(call->method) && lent_by_library(*call->receiver);
}

} // namespace

bool is_stable_place(const Expr& place) {
    if (place.plain_name())
        return true;
    if (const auto* field = place.as<Expr::Field>())
        return is_stable_place(*field->base);
    if (const auto* element = place.as<Expr::Index>())
        return is_stable_place(*element->base) && is_plain_index(*element->index);
    return false;
}

// The same place, with each index that is not plain worked out now, once, into a hidden local that the copy names.
Outcome<Expr> Compiler::pinned_place(const Expr& place) {
    Expr pinned = place.clone();
    if (auto* field = pinned.as<Expr::Field>()) {
        *field->base = TRY(pinned_place(*field->base));
    } else if (auto* element = pinned.as<Expr::Index>()) {
        *element->base = TRY(pinned_place(*element->base));
        if (!is_plain_index(*element->index)) {
            TRY(expr(*element->index));
            const std::string name = base::format("#{}", fn_state.next_slot);
            bind_local(name);
            *element->index = Expr(Expr::Path{{name}, element->line});
        }
    }
    return pinned;
}

// What `take` and `replace` leave in the place they were called on. A variable that holds a `&mut` (`let r = &mut o;
// r.take()`, a parameter `o: &mut Option<T>`) changes what that points at, as `*r = value` does.
Outcome<void> Compiler::write_back(const Expr& place, Expr value) {
    const uint32_t line = fn_state.line;
    const Local* local = local_named_by(place);
    // So does a field or an element that holds one (`let mut c: Vec<_> = v.iter_mut().collect(); c[0].take()`).
    if ((local && local->holds.kind == Holding::Kind::Unique) ||
        (!local && holding_of(place).kind == Holding::Kind::Unique)) {
        Expr pointed(Expr::Unary{"*", place.clone(), line});
        TRY(assignment(Expr::Assign{"=", std::move(pointed), std::move(value), line}));
        emit(Op::Pop);
    } else if (local) {
        TRY(expr(value));
        emit(Op::StoreCell, local->slot);
    } else {
        TRY(assignment(Expr::Assign{"=", place.clone(), std::move(value), line}));
        emit(Op::Pop);
    }
    return {};
}

// `option.take()` leaves `None` in the place it was called on, as Rust's does; any other value stays, and so does a
// RefCell or Cell, whose own `take` has emptied it.
Outcome<void> Compiler::take_from(const Expr::MethodCall& call) {
    TRY(receiver(*call.receiver));
    emit(Op::CallMethod, str_const("take"), 0);
    const uint32_t taken = store_temporary();

    Jumps not_an_option;
    TRY(receiver(*call.receiver));
    TRY(test_variant({"Some"}, store_temporary(), not_an_option));
    const uint32_t line = fn_state.line;
    TRY(write_back(*call.receiver, Expr(Expr::Path{{"None"}, line})));
    land(not_an_option);
    emit(Op::Load, taken, code::SHARE);
    return {};
}

// `option.replace(x)` leaves `Some(x)` in the place it was called on and gives what the place held, as Rust's does.
// A RefCell's or a Cell's own `replace` has done its work, and so has a set's: only an `Option`, of either variant, is
// written back.
Outcome<void> Compiler::replace_in(const Expr::MethodCall& call) {
    TRY(args(call.args));
    const std::string given = base::format("#{}", fn_state.next_slot);
    const Local& hidden = bind_local(given);
    TRY(receiver(*call.receiver));
    emit(Op::Load, hidden.slot, code::SHARE);
    emit(Op::CallMethod, str_const(base::format("replace:{}", code::PLACE_WRITTEN)), 1);
    const uint32_t taken = store_temporary();

    TRY(receiver(*call.receiver));
    const uint32_t held = store_temporary();
    const VariantInfo some = TRY(resolve_variant({"Some"}));
    const VariantInfo none = TRY(resolve_variant({"None"}));
    emit(Op::Load, held);
    emit(Op::IsVariant, some.type, some.index);
    const Jumps is_option{emit(Op::JumpIf)};
    emit(Op::Load, held);
    emit(Op::IsVariant, none.type, none.index);
    const Jumps not_an_option{emit(Op::JumpIfNot)};
    land(is_option);
    const uint32_t line = fn_state.line;
    std::vector<Expr> payload;
    payload.emplace_back(Expr::Path{{given}, line});
    Expr made(Expr::Call{Expr(Expr::Path{{"Some"}, line}), std::move(payload), line});
    TRY(write_back(*call.receiver, std::move(made)));
    land(not_an_option);
    emit(Op::Load, taken, code::SHARE);
    return {};
}

// `option.insert(x)` leaves `Some(x)` in the place it was called on, and `get_or_insert(x)` and
// `get_or_insert_with(f)` do where the place holds `None` (the closure is called only then). Each gives what the
// place then holds, lent as Rust's `&mut` is: the payload itself, which shares its cells with the place.
Outcome<void> Compiler::put_in(const Expr::MethodCall& call) {
    TRY(args(call.args));
    const std::string given = base::format("#{}", fn_state.next_slot);
    bind_local(given);
    const uint32_t line = fn_state.line;
    Expr value(Expr::Path{{given}, line});
    if (call.method == "get_or_insert_with")
        value = Expr(Expr::Call{std::move(value), {}, line});
    std::vector<Expr> payload;
    payload.push_back(std::move(value));
    Expr made(Expr::Call{Expr(Expr::Path{{"Some"}, line}), std::move(payload), line});
    if (call.method == "insert") {
        TRY(write_back(*call.receiver, std::move(made)));
    } else {
        TRY(receiver(*call.receiver));
        const VariantInfo none = TRY(resolve_variant({"None"}));
        emit(Op::IsVariant, none.type, none.index);
        const Jumps present{emit(Op::JumpIfNot)};
        TRY(write_back(*call.receiver, std::move(made)));
        land(present);
    }
    // Taken as `as_mut().unwrap()` takes it: not a copy of a `Copy` payload.
    TRY(receiver(*call.receiver));
    emit(Op::CallMethod, str_const("as_mut"), 0);
    emit(Op::CallMethod, str_const("unwrap"), 0);
    return {};
}

// Whether a call is an `Option`'s `insert`, `get_or_insert` or `get_or_insert_with`, which put a value into the place
// it is called on and give a `&mut` to its payload then, as `as_mut().unwrap()` does.
bool Compiler::puts_payload(const Expr::MethodCall& call) const {
    return call.args.size() == 1 &&
           ((call.method == "insert" &&
             holding_forms::target(holding_of(*call.receiver)).holder == Holding::Holder::Option) ||
            call.method == "get_or_insert" || call.method == "get_or_insert_with") &&
           !own_methods.contains("Option::" + call.method) &&
           std::ranges::none_of(fns, [&](const auto& fn) { return fn.first.ends_with("::" + call.method); });
}

// A method of the library that changes its receiver may keep what it is given (`push`, `insert`); the program's own
// and the others take a `&mut` for the call alone.
Outcome<void> Compiler::node(const Expr::MethodCall& call) {
    if (!lends_part(call.args) && !through_range(*call.receiver))
        TRY(method_call(call));
    else
        TRY(lending_parts(call.args, !changes_receiver(call.method), [&] { return method_call(call); }));
    // What rustc's borrow check refuses comes after what its type check does.
    return check_closures_given_to_method(call);
}

Outcome<void> Compiler::method_call(const Expr::MethodCall& call) {
    TRY(check_library_call(call));
    TRY(check_unsized_clone(call));
    TRY(check_shared_receiver(call));
    if (TRY(literal_receiver_call(call)) || TRY(text_receiver_call(call)) || TRY(blanket_receiver_call(call)) ||
        TRY(receiver_step_call(call)) || TRY(prelude_reference_call(call)) || TRY(unfollowed_prelude_call(call)))
        return {};
    TRY(check_method_set(call));
    TRY(check_receiver(call));
    // A text's `as_ref` that a use tells to be a `&[u8]` gives its bytes, as `AsRef<[u8]>` does.
    if (call.method == "as_ref" && call.args.empty() && !call.turbofish && !function_names.contains(call.method) &&
        inferred_target(&call) == "[u8]") {
        TRY(receiver_of(call));
        emit(Op::CallMethod, str_const("as_bytes"), 0);
        return {};
    }
    const bool walks = walks_by_type(call);
    // A place whose type inference found tells what the call makes, as a turbofish would: a number for `parse`,
    // `sum` and `product`, a set, a map or a string for `collect`, and any type for a default.
    if (const std::string_view target = call.turbofish || walks ? std::string_view() : inferred_target(&call);
        !target.empty()) {
        const bool number = !integer_type_named(target).empty() || target == "i64" || target == "f64";
        constexpr std::string_view COLLECTIONS[] = {"HashSet", "BTreeSet", "HashMap", "BTreeMap", "String"};
        constexpr std::string_view NUMBER_MAKERS[] = {"parse", "sum", "product"};
        const bool told = call.method == "collect" ? std::ranges::contains(COLLECTIONS, target)
                          : std::ranges::contains(NUMBER_MAKERS, call.method)
                              // or a type of the program's that implements `Sum` or `Product`
                              ? number || (call.method != "parse" && call.args.empty() &&
                                           fns.contains(base::format("{}::{}", target, call.method)))
                              : call.args.empty();
        if (told) {
            Expr::MethodCall hinted = call;
            hinted.turbofish = integer_type_node(target)->clone();
            return node(hinted);
        }
    }
    // A character or a bool, which inference does not follow, is told by a declaration or by `chars`.
    if ((call.method == "unwrap_or_default" || call.method == "or_default") && !call.turbofish && call.args.empty() &&
        !function_names.contains(call.method)) {
        if (const parser::Type* payload = default_payload(*call.receiver)) {
            Expr::MethodCall typed = call;
            typed.turbofish = payload->clone();
            return node(typed);
        }
    }
    // What inference found the payload or the map's value to be, where nothing is declared.
    if ((call.method == "unwrap_or_default" || call.method == "or_default") && !call.turbofish && call.args.empty() &&
        !function_names.contains(call.method)) {
        if (const parser::Type* payload = inferred_default(&call)) {
            Expr::MethodCall typed = call;
            typed.turbofish = payload->clone();
            return node(typed);
        }
    }
    if ((call.method == "unwrap_or_default" || call.method == "or_default") && !call.turbofish && call.args.empty() &&
        !function_names.contains(call.method) && untold_default(&call)) {
        TRY(receiver(*call.receiver));
        emit(Op::CallMethod, str_const(base::format("{}:untold", call.method)), 0);
        return {};
    }
    // Of a declared type, a map's `or_default` is `or_insert` with its default.
    if (call.method == "or_default" && call.turbofish && call.args.empty()) {
        TRY(receiver(*call.receiver));
        TRY(default_value(*call.turbofish));
        emit(Op::CallMethod, str_const("or_insert"), 1);
        return {};
    }
    // Of a declared type, `unwrap_or_default` is `unwrap_or` with its default, or `unwrap_or_else` with the type's own
    // `default`, which is called only when it is needed.
    if (call.method == "unwrap_or_default" && call.turbofish && call.args.empty()) {
        TRY(receiver(*call.receiver));
        if (const auto own = find_function(base::format("{}::default", call.turbofish->name()))) {
            TRY(check_arity(*own, 0));
            emit(Op::MakeClosure, *own);
            emit(Op::CallMethod, str_const("unwrap_or_else"), 1);
        } else {
            TRY(default_value(*call.turbofish));
            emit(Op::CallMethod, str_const("unwrap_or"), 1);
        }
        return {};
    }
    // An `Option`'s own `take`, unless a trait of the program's gives an `Option` one that a call finds first.
    const auto own_take = own_methods.find("Option::take");
    const bool takes = call.method == "take" && call.args.empty() &&
                       (own_take == own_methods.end() || choice_finds_own("Option", "take", own_take->second));
    if (takes && is_stable_place(*call.receiver))
        return take_from(call);
    if (takes && is_place(*call.receiver)) {
        Expr::MethodCall pinned = call;
        *pinned.receiver = TRY(pinned_place(*call.receiver));
        return take_from(pinned);
    }
    // And its own `replace`, on the same terms, where no type of the program's has a `replace` that the call might
    // find instead (whose parameters' types the call is to be given).
    const auto own_replace = own_methods.find("Option::replace");
    const bool replaces =
        call.method == "replace" && call.args.size() == 1 &&
        (own_replace == own_methods.end() || choice_finds_own("Option", "replace", own_replace->second)) &&
        std::ranges::none_of(fns, [](const auto& fn) { return fn.first.ends_with("::replace"); }) &&
        !may_be_cell(holding_of(*call.receiver));
    if (replaces && is_stable_place(*call.receiver))
        return replace_in(call);
    if (replaces && is_place(*call.receiver)) {
        Expr::MethodCall pinned = call;
        *pinned.receiver = TRY(pinned_place(*call.receiver));
        return replace_in(pinned);
    }
    // And `insert`, `get_or_insert` and `get_or_insert_with`, which put a value into it.
    const bool puts = puts_payload(call);
    if (puts && is_stable_place(*call.receiver))
        return put_in(call);
    if (puts && is_place(*call.receiver)) {
        Expr::MethodCall pinned = call;
        *pinned.receiver = TRY(pinned_place(*call.receiver));
        return put_in(pinned);
    }
    std::optional<Lent> lent;
    if (scalar_changing_methods.contains(call.method))
        lent = TRY(changing_receiver(*call.receiver, call.method));
    else
        TRY(receiver_of(call));
    // Once the receiver is compiled, what the closures of its own calls give back is known.
    TRY(check_call_result(call));
    note_closure_holdings(call);
    note_closure_forms(call);
    const auto* declared = method_parameters(*call.receiver, call.method);
    const auto outer = std::exchange(fn_state.moved_arguments, call.args);
    const auto enclosing_borrows = std::exchange(
        args_given_borrows, yields_borrows(*call.receiver) ? std::span(call.args) : std::span<const Expr>());
    const uint32_t count =
        declared ? TRY(typed_args(call.args, std::span(*declared).subspan(1))) : TRY(args(call.args));
    args_given_borrows = enclosing_borrows;
    fn_state.moved_arguments = outer;

    // An `Option`'s `take` on a `&mut` that the library or a function lends, not a place the compiler names, is told
    // so: the machine cannot reach that place, and stops there rather than lose the change.
    const std::string hint =
        call.turbofish      ? std::string(call.turbofish->name())
        : clones_held(call) ? std::string(code::CLONE_HELD)
        : takes && !bound_method(call) &&
                (lent_by_library(*call.receiver) ||
                 (!is_place(*call.receiver) && holding_of(*call.receiver).kind == Holding::Kind::Unique))
            ? std::string(code::LENT_PLACE)
        : call.method == "capacity" && call.args.empty() && !bound_method(call) ? capacity_hint(*call.receiver, &call)
                                                                                : sort_hint(call);
    const std::string method = walks          ? walking(call)
                               : hint.empty() ? bound_method(call).value_or(call.method)
                                              : base::format("{}:{}", call.method, hint);
    emit(Op::CallMethod, str_const(method), count);
    TRY(return_lent(lent));
    keep_guard(call);
    move_guards(call.args);
    learn_elements(call);
    note_pushed(call);
    return {};
}

} // namespace kovra::zyl::compiler
