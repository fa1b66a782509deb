// Finds what a method call means: the script's own methods first, then the names that every value answers, then the
// methods of the receiver's kind. The few methods of the small kinds live here too.
#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "base/try.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

Result<V> listed(const V& iterable) {
    return V(TRY(items(iterable)));
}

bool is_sequence(const V& value) {
    return value.is(V::List) || value.is(V::Range) || value.is(V::Iterator);
}

// `copied` of an `Option` or a `Result`: the same variant, with a copy of a `Copy` payload.
Result<V> copy_payload(const Call& call) {
    if (!call.vm.has_copy_values() || !call.self.is(V::Enum) || call.self.fields().empty())
        return call.self;
    V copy = V::record(call.self.shape(), call.self.fields().size());
    for (size_t position = 0; position < copy.fields().size(); ++position)
        copy.fields()[position] = TRY(copy_of(call.self.fields()[position]));
    return owned(std::move(copy));
}

// `as_mut` or `as_ref` of an `Option` or a `Result` of a `Copy` value lends what it holds, in a wrapper that a read
// by value does not copy, so that `o.as_mut().unwrap().x = 1` changes `o`.
V lent_payload(const V& wrapper) {
    if (!wrapper.is(V::Enum) || !wrapper.shape().has(V::Shape::IS_COPY))
        return wrapper;
    V lent = V::record({V::Enum, wrapper.shape().type(), wrapper.shape().variant()}, wrapper.fields().size());
    std::ranges::copy(wrapper.fields(), lent.fields().begin());
    return lent;
}

Result<V> copied(const Call& call) {
    if (call.self.is(V::Map))
        return listed(call.self);
    return is_sequence(call.self) ? copying(call) : copy_payload(call);
}

// The iterator of a list or a map walks a snapshot, which costs nothing until one of the two is changed; a range and
// an iterator are their own.
// `into` makes the type that its place names, as a `let` or a turbofish tells it: by the program's own `impl From`
// into or from a type of the program's, as Rust's blanket `Into` does, else as the library's `From` does.
Result<V> into(const Call& call) {
    if (auto made = TRY(call.vm.own_into(call.self, call.hint)))
        return std::move(*made);
    return library_into(call.self, call.hint, call.vm.types());
}

// What the `into_iter` of a list promises, by what the compiler tells of its elements.
Trust moved_trust(std::string_view hint, const Items& elements) {
    if (hint == "VecDeque" || hint == "Moved")
        return Trust::Folding;
    if (hint == "Copy")
        return Trust::Folding | Trust::FoldIndex;
    if (hint == "Untold")
        return untold_list_trust(elements, false);
    return hint == "Text" ? untold_list_trust(elements) : moved_list_trust(elements, hint == "String");
}

constexpr Native COMMON_METHODS[] = {
    {"clone to_owned to_vec", [](const Call& call) { return clone_value(call.self); }},
    {"cloned",
     [](const Call& call) -> Result<V> {
         if (is_sequence(call.self))
             return cloning(call);
         V copy = TRY(clone_value(call.self));
         return copy.is(V::Enum) ? owned(std::move(copy)) : copy;
     }},
    {"copied", copied},
    // Rust reads a slice's walk by index, but not a `Vec`'s `into_iter` nor a map's walk. The compiler tells an
    // `into_iter` what the list's value does not show: that it is a `VecDeque`, that its elements are or are not
    // `Copy` by their type (a `Box` wraps nothing, and a tuple of references holds them), or that its texts are
    // `String`s by what made them.
    {"iter iter_mut into_iter",
     [](const Call& call) -> Result<V> {
         // An `Option` or a `Result` walks its zero or one values: the payload of `Some` or `Ok`, nothing else.
         if (call.self.is_enum(code::OPTION) || call.self.is_enum(code::RESULT)) {
             const bool present =
                 call.self.is_variant(code::OPTION, code::SOME) || call.self.is_variant(code::RESULT, code::OK);
             V walk = V::iterator(present ? Items(std::vector<V>{call.self.fields()[0]}) : Items());
             walk.cursor().lent = call.name == "into_iter" ? Lent::Nothing
                                  : call.name == "iter"    ? Lent::Shared
                                                           : Lent::Mutable;
             return walk;
         }
         if (!call.self.is(V::Map) && !call.self.is(V::List))
             return call.self;
         // An array of `Copy` values walked by value walks a copy of its own.
         const bool by_value = call.name == "into_iter";
         V walk = V::iterator(TRY(items(by_value ? TRY(copy_of(call.self)) : call.self)));
         if (call.self.is(V::Map))
             walk.cursor().trusted = map_trust(call.self);
         else if (by_value)
             walk.cursor().trusted = moved_trust(call.hint, walk.cursor().snapshot);
         walk.cursor().lent = by_value ? Lent::Nothing : call.name == "iter" ? Lent::Shared : Lent::Mutable;
         return walk;
     }},
    {"lock deref borrow borrow_mut as_slice get_mut_ref as_bytes_mut", [](const Call& call) { return call.self; }},
    {"as_ref as_mut", [](const Call& call) { return lent_payload(call.self); }},
    {"by_ref", lending},
    {"into", into},
};

// `io::stdout()` is unit.
constexpr Native UNIT_METHODS[] = {
    {"flush", [](const Call&) { return ok(V()); }},
};

constexpr Native BOOL_METHODS[] = {
    {"then", [](const Call& call) { return call.self.is_true() ? call.apply().transform(some) : none(); }, 1},
    {"then_some", [](const Call& call) { return call.self.is_true() ? some(call.arg()) : none(); }, 1},
    {"to_string", [](const Call& call) { return call.self.is_true() ? "true" : "false"; }},
};

Result<V> range_contains(const Call& call) {
    const Bounds& range = call.self.bounds();
    const int64_t number = TRY(call.int_arg());
    return V(range.contains(range.characters ? Bounds::scalar_position(number) : number));
}

// A range is its own iterator, as in Rust: `next` takes its first element from it.
Result<V> range_next(const Call& call) {
    Bounds& range = call.self.bounds_to_change();
    if (range.length() == 0)
        return none();
    V first = range.element(range.start);
    if (range.form & Bounds::THROUGH && range.start == range.end)
        range.form &= ~Bounds::THROUGH; // `a..=a` becomes the empty `a..a`
    else
        ++range.start;
    return some(std::move(first));
}

constexpr Native RANGE_METHODS[] = {
    {"next", range_next},
    {"len", [](const Call& call) { return size_value(call.self.bounds().length()); }},
    {"start", [](const Call& call) { return call.self.bounds().element(call.self.bounds().start); }},
    {"end",
     [](const Call& call) {
         const Bounds& range = call.self.bounds();
         return range.element(range.is_endless() ? INT64_MAX : range.end);
     }},
    {"contains", range_contains},
};

Result<V> record_to_string(const Call& call) {
    return V(TRY(call.vm.show(TRY(call.vm.user_display(call.self)))));
}

bool is(const Call& call, Order order) {
    return call.self.shape().variant() == std::to_underlying(order);
}

constexpr Native ORDERING_METHODS[] = {
    {"then", [](const Call& call) { return is(call, Order::Equal) ? call.arg() : call.self; }, 1},
    {"then_with", [](const Call& call) { return is(call, Order::Equal) ? call.apply() : call.self; }, 1},
    {"is_eq", [](const Call& call) { return is(call, Order::Equal); }},
    {"is_lt", [](const Call& call) { return is(call, Order::Less); }},
    {"is_gt", [](const Call& call) { return is(call, Order::Greater); }},
    {"reverse",
     [](const Call& call) {
         return is(call, Order::Equal) ? call.self : ordering(is(call, Order::Less) ? Order::Greater : Order::Less);
     }},
};

// A line of `lines` loses its "\n", and a "\r" just before it, as Rust's does; one that is not UTF-8 is an `Err`.
Result<V> read_all_lines(const Call& call) {
    Items lines;
    while (auto line = call.vm.host().read_line()) {
        TRY(check_list_size(lines.size() + 1));
        std::string_view text = *line;
        if (text.ends_with('\n')) {
            text.remove_suffix(1);
            if (text.ends_with('\r'))
                text.remove_suffix(1);
        }
        lines.push_back(base::utf8::is_valid(text) ? ok(V(text)) : err(V(NOT_UTF8)));
    }
    return V(std::move(lines));
}

// The line comes with its end as it was, and the count is of the bytes read. A line that is not UTF-8 is read and
// dropped, and the buffer is left as it was, as Rust's does.
Result<V> read_line(const Call& call) {
    const V& buffer = deref(call.arg());
    if (!buffer.is(V::Str))
        return panic("read_line bir &mut String ister");

    const auto line = call.vm.host().read_line();
    if (!line)
        return ok(size_value(0));
    if (!base::utf8::is_valid(*line))
        return err(V(NOT_UTF8));
    TRY(check_text_size(buffer.text().size() + line->size()));
    buffer.text() += *line;
    return ok(size_value(line->size()));
}

constexpr Native STDIN_METHODS[] = {
    {"lines", walked<read_all_lines, Trust::None>},
    {"read_line", read_line},
};

// `max` and `min` with an argument are Rust's `Ord::max` and `min` of two whole strings, lists, tuples, structs or
// enums, not an element of one. Without one, they are the consumers of the elements.
Result<V> whole_extreme(const Call& call) {
    if (call.args.size() == 0)
        return find_native(iterator_adapters(), call.name)->run(call);
    return *TRY(ord_extreme(call.self, deref(call.arg()), call.name == "max", call.vm.types()));
}

// Rust's `Ord::clamp`, which asks the operators of `PartialOrd`, as a type's own `lt` and `gt` answer them.
Result<V> record_clamp(const Call& call) {
    return *TRY(ord_clamp(call.self, call.arg(0), call.arg(1), call.vm.types()));
}

// `eq`, `ne`, `lt`, `le`, `gt` and `ge` called by name: the operators of `PartialEq` and `PartialOrd`.
Result<V> operator_method(const Call& call) {
    using enum code::Operator;
    constexpr std::pair<std::string_view, code::Operator> OPERATORS[] = {
        {"eq", Equal}, {"ne", NotEqual}, {"lt", Less}, {"le", LessOrEqual}, {"gt", Greater}, {"ge", GreaterOrEqual},
    };
    const auto named = std::ranges::find(OPERATORS, call.name, &std::pair<std::string_view, code::Operator>::first);
    return binary(named->second, call.self, deref(call.arg()), call.vm.types());
}

constexpr std::string_view OPERATOR_METHODS = "eq ne lt le gt ge";

// Of the whole value, as its `PartialEq`, `PartialOrd` and `Ord` see it, and not of a list of its elements.
constexpr Native WHOLE_VALUE_METHODS[] = {
    {"max min", whole_extreme},
    {"cmp", compare_method, 1},
    {"partial_cmp", partial_compare_method, 1},
    {"clamp", record_clamp, 2},
    {OPERATOR_METHODS, operator_method, 1},
};

// Of a struct or an enum, what `Ord` and `PartialOrd` give every type that derives them; a type's own `cmp` or
// `partial_cmp` comes before these, and `cmp` of the whole value asks it for its parts.
constexpr Native RECORD_METHODS[] = {
    {"to_string", record_to_string}, {"cmp", compare_method, 1}, {"partial_cmp", partial_compare_method, 1},
    {"max min", whole_extreme, 1},   {"clamp", record_clamp, 2}, {OPERATOR_METHODS, operator_method, 1},
};

// A string's list methods work on a list of its characters, which a change would alter in vain, and which no
// method of Rust's text reads.
Result<V> refuse_string_change(const Call& call) {
    return panic(base::format("String üzerinde '{}' yöntemi yok", call.name));
}

constexpr Native UNCHANGEABLE_STRING{"", refuse_string_change};

// Nor has a tuple any of a list's methods or of a walk's: what they would read or change is a list of its parts. The
// compiler's own `rev`, which takes a tuple pattern's last parts from the back, says so by its hint.
Result<V> refuse_tuple_method(const Call& call) {
    if (call.name == "rev" && call.hint == code::TUPLE_PARTS) {
        const V parts = TRY(listed(call.self));
        return find_native(lazy_adapters(), call.name)->run({call.vm, parts, call.args, {}, call.name});
    }
    return panic(base::format("demet üzerinde '{}' yöntemi yok", call.name));
}

constexpr Native NOT_OF_TUPLE{"", refuse_tuple_method};

// Of a list's methods, those that neither a text nor a walk of characters has (a character's `to_lowercase` gives
// a text, where Rust's gives a walk, whose `next`, `rev` and `nth` it answers).
constexpr std::string_view NOT_OF_TEXT[] = {"first",   "front",  "back", "binary_search", "binary_search_by_key",
                                            "windows", "chunks", "join", "concat",        "iter",
                                            "iter_mut"};

struct Family {
    Natives methods;
    // How a method that it lacks is reported: "{label} üzerinde 'name' {lack}". Without a label, by the value.
    std::string_view label = {};
    std::string_view lack = "yöntemi yok";
    bool is_sequence = false; // it borrows the methods of a list of its elements
};

Family family(size_t index) {
    const auto sequence = [](Natives own, std::string_view label) {
        return Family{.methods = own, .label = label, .is_sequence = true};
    };
    switch (index) {
    case V::Unit: return {UNIT_METHODS};
    case V::Int: return {integer_methods(), "tamsayı"};
    case V::Float: return {float_methods(), "ondalık sayı"};
    case V::Bool: return {BOOL_METHODS, "bool"};
    case V::Char: return {char_methods(), "char"};
    case V::Str: return sequence(string_methods(), "String");
    case V::List: return sequence({}, "Vec");
    case V::Tuple: return sequence({}, "demet");
    case V::Range: return sequence(RANGE_METHODS, "aralık");
    case V::Iterator: return sequence(iterator_methods(), "yineleyici");
    case V::Struct:
    case V::Enum: return {RECORD_METHODS};
    case V::Map: return {map_methods(), "eşleme"};
    case V::Entry: return {entry_methods(), "entry", "yok"};
    case V::Stdin: return {STDIN_METHODS, "Stdin", "yok"};
    case V::Duration: return {duration_methods(), "Duration"};
    case V::Instant: return {instant_methods(), "Instant"};
    case OPTION_FAMILY: return {option_methods(), "Option/Result"};
    case ORDERING_FAMILY: return {ORDERING_METHODS, "Ordering", "yok"};
    default: return {};
    }
}

[[gnu::cold]] Selector::Builtin resolve(size_t family_index, std::string_view name) {
    if (const Native* native = conversion_native(name))
        return {native};
    // A tuple has no walk, nor a text one by `iter`.
    constexpr std::string_view WALKS[] = {"iter", "iter_mut", "into_iter"};
    if ((family_index == V::Tuple && std::ranges::contains(WALKS, name)) ||
        (family_index == V::Str && std::ranges::contains(NOT_OF_TEXT, name)))
        return {family_index == V::Str ? &UNCHANGEABLE_STRING : &NOT_OF_TUPLE};
    const Family own = family(family_index);
    for (const Natives table : {Natives(COMMON_METHODS), own.methods}) {
        if (const Native* native = find_native(table, name))
            return {native};
    }
    if (!own.is_sequence)
        return {};
    if (family_index == V::Str || family_index == V::List || family_index == V::Tuple) {
        if (const Native* native = find_native(WHOLE_VALUE_METHODS, name))
            return {native};
    }
    // A range or an iterator is pulled from, one element at a time, by the adapters and consumers; the list methods
    // see its elements all at once. Anything else answers them all through a list of its elements.
    // A tuple has none of them in Rust, where the compiler did not see that it is one: a list of its parts would
    // answer what no Rust program does, so a call of one stops with a panic that names it.
    const bool is_pulled = family_index == V::Range || family_index == V::Iterator;
    const Natives pulling[] = {lazy_adapters(), iterator_adapters()};
    const Natives listing[] = {list_methods(), slice_methods()};
    for (const bool pulls : {is_pulled, !is_pulled}) {
        for (const Natives table : pulls ? std::span(pulling) : std::span(listing)) {
            if (const Native* native = find_native(table, name); native && family_index == V::Tuple)
                return {&NOT_OF_TUPLE};
            else if (native)
                return {native, family_index != V::List && !(pulls && is_pulled)};
        }
    }
    if (const Native* native = find_native(list_changes(), name)) {
        if (family_index == V::Str || family_index == V::Tuple)
            return {family_index == V::Str ? &UNCHANGEABLE_STRING : &NOT_OF_TUPLE};
        return {native, family_index != V::List};
    }
    return {};
}

Result<V> run(const Native& native, const Selector& selector, const Call& call) {
    if (call.args.size() < native.required_args) [[unlikely]]
        return panic(base::format("'{}' {} argüman ister", selector.name, native.required_args));
    return native.run(call);
}

bool is_among(std::string_view names, std::string_view name) {
    return std::ranges::contains(base::split(names, " "), name);
}

} // namespace

const Native* find_native(Natives table, std::string_view name) {
    const auto row = std::ranges::find_if(
        table, [&](const Native& native) { return native.names.contains(name) && is_among(native.names, name); });
    return row == table.end() ? nullptr : &*row;
}

// Methods belong to a type's name, and the first of a name wins; a call that the library's own method answers
// (an `Option`'s, before a trait's of the program's for it) finds none.
std::optional<uint32_t> Vm::script_method(Selector& selector, const V& receiver) {
    if (selector.library_own) [[unlikely]]
        return std::nullopt;
    const uint32_t type = receiver.shape().type();
    for (const Selector::Scripted& known : selector.by_type) {
        if (known.type == type)
            return known.func;
    }

    const code::Program& program = image_.program;
    const auto entry = std::ranges::find_if(program.methods, [&](const code::Method& method) {
        return method.type == program.types[type].name && method.method == selector.name;
    });
    const auto func = entry == program.methods.end() ? std::nullopt : std::optional(entry->func);
    return selector.by_type.emplace_back(type, func).func;
}

std::optional<uint32_t> Vm::method_of_type(std::string_view type, std::string_view name) const {
    const code::Program& program = image_.program;
    const auto entry = std::ranges::find_if(
        program.methods, [&](const code::Method& method) { return method.type == type && method.method == name; });
    return entry == program.methods.end() ? std::nullopt : std::optional(entry->func);
}

// The program's own method, of a trait of its own, for a value of a library type, found by the value's kind as its
// conversions are: an integer without a type is of the one integer type that has the method, or else an `i32`, as
// rustc makes a literal, and a float without one an `f64`, or else the `f32`. The compiler has left out the methods
// that a text, a list or a tuple has of its own, which Rust's call finds first; those of the other kinds the machine
// knows, and answers first.
Result<std::optional<uint32_t>> Vm::library_method(Selector& selector, const V& receiver) {
    const std::string_view kind = conversion_kind(receiver, types());
    const bool untyped_float = receiver.is_float() && receiver.float_type() == FloatType::Inferred;
    std::optional<uint32_t> found, integer, i32, single;
    std::vector<std::string_view> integers;
    for (const Selector::Listed& each : selector.by_kind) {
        if (each.kind == kind && !kind.empty()) {
            // A `String`'s and a `str`'s, where the compiler did not know which the text is.
            if (found)
                return panic(base::format("'{}' yöntemi iki türe tanımlı, ki bu değer ikisinden biri ({} ya da "
                                          "str): hangisi olduğu bilinmez",
                                          selector.name, kind));
            found = each.func;
            continue;
        }
        if (untyped_float && each.kind == "f32")
            single = each.func;
        if (kind.empty() && receiver.is_int() && int_type_named(each.kind)) {
            integer = each.func;
            integers.push_back(each.kind);
            if (each.kind == "i32")
                i32 = each.func;
        }
    }
    if (!found && receiver.is_int())
        found = integers.size() == 1 ? integer : i32;
    if (!found && integers.size() > 1)
        return panic(base::format("'{}' yöntemi hem {} hem {} için tanımlı: türü yazılmamış bir tamsayı için hangisi "
                                  "olduğu bilinmez",
                                  selector.name, integers[0], integers[1]));
    if (!found)
        found = single;
    // A prelude trait's method beside the program's, on a value whose type the compiler did not know.
    if (found && selector.ambiguous)
        return panic(base::format("'{}' hem bir trait'in hem kütüphanenin bir trait'inin yöntemi: bu değer için "
                                  "hangisi olduğu belirsiz, ki rustc bunu derlemez (E0034); trait'in yolunu yazın",
                                  selector.name));
    // An integer of no type has no methods of its own in Rust's eyes until its type is known, so a trait's of the
    // name is what a call of it finds (`(-4).abs()` with a trait's `abs`).
    const size_t family = family_of(receiver);
    if (!found || family == V::Str || family == V::List || family == V::Tuple || receiver.is_inferred_int())
        return found;
    Selector::Builtin& own = selector.by_family[family];
    if (!own.native)
        own = resolve(family, selector.name);
    return own.native ? std::nullopt : found;
}

// The inner loop calls a script's own methods, unless the calls already go too deep.
Result<V> Vm::method(Selector& selector, const V& receiver, const Arguments& arguments) {
    if (receiver.is(V::Ref)) [[unlikely]] {
        if (const auto own = holder_method(receiver, selector.name))
            return vm::run(own->native, selector, {*this, own->holder, arguments, selector.hint, selector.name});
    }
    // A copy, for a closure may assign to the variable that holds the receiver.
    V self = deref(receiver);
    const auto own = self.has_named_type()      ? script_method(selector, self)
                     : selector.by_kind.empty() ? std::nullopt
                                                : TRY(library_method(selector, self));
    if (const auto func = own) [[unlikely]] {
        if (!takes(*func, arguments.size() + 1))
            return wrong_arity(*func, arguments.size() + 1, 1);
        if (at_depth_limit())
            return panic(TOO_MANY_CALLS);
    }

    Selector::Builtin* found = &selector.by_family[family_of(self)];
    if (!found->native) [[unlikely]]
        *found = resolve(family_of(self), selector.name);
    // A value of the program's own type that implements `Iterator` has the adapters and consumers of every iterator,
    // which pull from its `next`. Its type's own methods and those of every record come first, but for one that wants
    // more arguments than the call gives (`Ord::max`, where `Iterator::max` takes none).
    if ((!found->native || found->native->required_args > arguments.size()) && self.has_named_type() && iterates(self))
        [[unlikely]] {
        TRY(check_library_walk(self));
        self = own_iterator(*this, self);
        found = &selector.by_family[V::Iterator];
        if (!found->native)
            *found = resolve(V::Iterator, selector.name);
    }
    if (!found->native) [[unlikely]]
        return no_such_method(selector.name, receiver);

    if (found->on_items)
        self = TRY(listed(self));
    return vm::run(*found->native, selector, {*this, self, arguments, selector.hint, selector.name});
}

std::vector<Natives> method_tables() {
    std::vector<Natives> tables{COMMON_METHODS, lazy_adapters(), iterator_adapters(),
                                list_methods(), slice_methods(), list_changes()};
    for (size_t index = 0; index < FAMILY_COUNT; ++index)
        tables.push_back(family(index).methods);
    std::ranges::copy(holder_method_tables(), std::back_inserter(tables));
    return tables;
}

bool answers(size_t family, std::string_view name) {
    return resolve(family, name).native != nullptr;
}

std::vector<Natives> function_tables() {
    return {builtin_functions(), holder_functions(), time_functions()};
}

Result<V> Vm::no_such_method(std::string_view name, const V& receiver) const {
    if (receiver.is(V::Ref) && receiver.content().is_int() && is_among("pop push clear insert push_str truncate", name))
        return panic(base::format("tamsayıda '{}' yöntemi yok (or_default() her türe 0 koyar: "
                                  "or_insert_with(Vec::new) gibi bir değer verin)",
                                  name));

    const Family lacking = family(family_of(deref(receiver)));
    if (!lacking.label.empty())
        return panic(base::format("{} üzerinde '{}' {}", lacking.label, name, lacking.lack));

    constexpr size_t SHOWN_CHARACTERS = 40;
    const std::string text = TRY(show(receiver, Style::Debug));
    return panic(base::format("'{}' yöntemi bulunamadı ({})", name, base::utf8::first(text, SHOWN_CHARACTERS)));
}

Result<V> Vm::builtin(Selector& selector, const Arguments& arguments) {
    const Native*& native = selector.by_family.front().native;
    if (!native)
        native = find_native(builtin_functions(), selector.name);
    if (!native)
        native = find_native(holder_functions(), selector.name);
    if (!native)
        native = find_native(time_functions(), selector.name);
    if (native)
        return vm::run(*native, selector, {*this, Call::NOTHING, arguments, {}, selector.name});

    const auto qualified = base::rsplit_once(selector.name, "::");
    const std::string_view last = qualified ? qualified->second : selector.name;
    return panic(base::format("'{}' bilinmiyor ya da desteklenmiyor ({})", selector.name, last));
}

Result<V> compare_method(const Call& call) {
    return ordering(TRY(cmp(call.self, call.arg(), call.name == "cmp" ? OrderKind::Total : OrderKind::Partial)));
}

Result<V> partial_compare_method(const Call& call) {
    const Order order = TRY(cmp(call.self, call.arg(), OrderKind::Partial));
    return order == Order::Unordered ? none() : some(ordering(order));
}

std::unexpected<Trap> Call::wrong_kind(size_t position, std::string_view wanted) const {
    const std::string_view callee = &self == &NOTHING ? "işlevine" : "yöntemine";
    if (position >= args.size())
        return panic(
            base::format("{} bekleniyordu: '{}' {} {}. argüman verilmedi", wanted, name, callee, position + 1));
    return panic(base::format("{} bekleniyordu: '{}' {} {} verildi", wanted, name, callee,
                              kind_name(arg(position), vm.types())));
}

Result<V> Call::text_arg(size_t position) const {
    const V& value = deref(arg(position));
    if (value.is(V::Str))
        return value;
    if (value.is(V::Char))
        return V(base::utf8::encode(value.character()));
    if (position >= args.size())
        return V("");
    return wrong_kind(position, "dizge");
}

Result<Items> Call::items_arg(size_t position) const {
    const V& value = deref(arg(position));
    if (vm.iterates(value)) {
        TRY(vm.check_library_walk(value));
        return items(own_iterator(vm, value));
    }
    if (!is_iterable(value))
        return wrong_kind(position, "yinelenebilir değer");
    return items(value);
}

Result<V> Call::str_arg(size_t position) const {
    if (position >= args.size())
        return V("");
    const V& value = deref(args[position]);
    return value.is(V::Str) ? value : V(TRY(vm.show(value)));
}

Result<unsigned> Call::radix_arg(size_t position) const {
    const int64_t radix = int_arg(position).value_or(10);
    if (radix < 2 || radix > 36)
        return panic("taban 2 ile 36 arasında olmalı");
    return radix;
}

// A closure that is not one is refused before anything runs, naming the method that wanted it.
Result<V> Call::apply() const {
    const V& callee = deref(arg());
    if (!callee.is(V::Fn)) [[unlikely]]
        return wrong_kind(0, "kapanış");
    return vm.call_value(callee, {});
}

Result<V> Call::apply(const V& value) const {
    const V& callee = deref(arg());
    if (!callee.is(V::Fn)) [[unlikely]]
        return wrong_kind(0, "kapanış");
    return vm.call_value(callee, {&value});
}

Result<V> Call::apply(const V& first, const V& second) const {
    const V& callee = deref(arg());
    if (!callee.is(V::Fn)) [[unlikely]]
        return wrong_kind(0, "kapanış");
    return vm.call_value(callee, {&first, &second});
}

Result<bool> Call::accepts(const V& value) const {
    return truthy(TRY(apply(value)));
}

Closure::Closure(const Call& call) : call_(call) {
    if (call.arg().is(V::Fn))
        function_ = &call.arg();
}

Result<V> Closure::operator()(const V& value) const {
    return function_ ? call_.vm.call_function(*function_, value) : call_.apply(value);
}

Result<V> Closure::operator()(const V& first, const V& second) const {
    return function_ ? call_.vm.call_function(*function_, first, second) : call_.apply(first, second);
}

Result<bool> Closure::accepts(const V& value) const {
    return truthy(TRY((*this)(value)));
}

} // namespace kovra::zyl::vm
