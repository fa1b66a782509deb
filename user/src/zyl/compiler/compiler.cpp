// The driver, which registers every item and then compiles the functions, and the bookkeeping that all code
// generation shares: constants, instructions and locals.
#include "user/src/zyl/compiler/compiler.h"

#include <bit>
#include <ranges>

#include "base/ascii.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/trait_checks.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::compiler {

using parser::Item;

namespace {

bool is_word_character(char c) {
    return base::ascii::is_alphanumeric(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80);
}

bool has_word(std::string_view text, std::string_view word) {
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !is_word_character(text[at - 1])) && (end == text.size() || !is_word_character(text[end])))
            return true;
    }
    return false;
}

// Only `borrow` and `borrow_mut` make a RefCell's guard, so a source that never names them makes none.
bool may_make_guards(std::string_view source) {
    return has_word(source, "borrow") || has_word(source, "borrow_mut");
}

// Whether the source brings in `std::cmp::Reverse`: by its path (`cmp::Reverse`, in a `use` or a call), in a group of
// `cmp::{..}`, or by `cmp::*`.
bool names_reverse(std::string_view source) {
    for (size_t at = source.find("cmp::"); at != std::string_view::npos; at = source.find("cmp::", at + 1)) {
        std::string_view rest = source.substr(at + 5);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.starts_with("*"))
            return has_word(source, "Reverse");
        if (rest.starts_with("{"))
            rest = rest.substr(0, rest.find('}'));
        else
            rest = rest.substr(0, std::min(rest.size(), size_t{8}));
        if (has_word(rest, "Reverse"))
            return true;
    }
    return false;
}

// The library's `Reverse`, which orders what it wraps the other way round, written as Rust's is, for a program
// that brings it in and declares no `Reverse` of its own. It is parsed apart from the program, whose lines it does
// not move.
constexpr std::string_view REVERSE = R"(
#[derive(Debug, Clone, Copy, PartialEq, Eq, Hash, Default)]
struct Reverse<T>(pub T);
impl<T: PartialOrd> PartialOrd for Reverse<T> {
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> { other.0.partial_cmp(&self.0) }
}
impl<T: Ord> Ord for Reverse<T> {
    fn cmp(&self, other: &Self) -> Ordering { other.0.cmp(&self.0) }
}
)";

Outcome<std::vector<Item>> parsed(std::string_view source) {
    std::vector<Item> items = TRY(parser::parse(source));
    const auto declares_reverse = [](const Item& item) {
        const auto* record = item.as<Item::Struct>();
        const auto* choice = item.as<Item::Enum>();
        const auto* trait = item.as<Item::Trait>();
        const auto* alias = item.as<Item::Alias>();
        return (record && record->name == "Reverse") || (choice && choice->name == "Reverse") ||
               (trait && trait->name == "Reverse") || (alias && alias->name == "Reverse");
    };
    if (names_reverse(source) && std::ranges::none_of(items, declares_reverse)) {
        for (Item& item : TRY(parser::parse(REVERSE)))
            items.push_back(std::move(item));
    }
    return items;
}

} // namespace

Outcome<code::Program> compile(std::string_view source) {
    return Compiler().compile(TRY(parsed(source)), may_make_guards(source));
}

Outcome<std::vector<std::string>> untyped_literals(std::string_view source) {
    std::vector<std::string> found;
    Compiler compiler;
    compiler.untyped = &found;
    TRY(compiler.compile(TRY(parsed(source)), may_make_guards(source)));
    return found;
}

Outcome<code::Program> Compiler::compile(std::vector<Item> items, bool releases) {
    this->releases = releases;
    for (code::TypeDef& type : code::builtin_types())
        register_enum(std::move(type));
    // Structs, enums, traits and aliases share one namespace: rustc refuses two of one name, which here would pass
    // for one.
    std::map<std::string_view, std::string_view> type_names;
    for (const Item& item : items) {
        const auto* record = item.as<Item::Struct>();
        const auto* choice = item.as<Item::Enum>();
        const auto* trait = item.as<Item::Trait>();
        const auto* alias = item.as<Item::Alias>();
        const std::string* name = record   ? &record->name
                                  : choice ? &choice->name
                                  : trait  ? &trait->name
                                  : alias  ? &alias->name
                                           : nullptr;
        if (!name)
            continue;
        const std::string_view kind = record ? "struct" : choice ? "enum" : trait ? "trait" : "type";
        const auto [earlier, first] = type_names.try_emplace(*name, kind);
        if (first)
            continue;
        std::string what = base::format("'{}' adı iki kez tanımlı ({} ve {}), ki rustc bunu derlemez (E0428)", *name,
                                        earlier->second, kind);
        const uint32_t line = record ? record->line : choice ? choice->line : 0;
        return line ? error_on_line(line, what) : Failure(std::move(what));
    }
    for (Item& item : items) {
        if (const auto refused = terms::float_derive(item))
            return error_on_line(refused->line, refused->what);
        // A value here is shared, not owned, so nothing marks where Rust's would be dropped: an own `drop` that never
        // ran would print and release nothing, without a sign.
        if (const auto* impl = item.as<Item::Impl>(); impl && impl->trait_name == "Drop")
            return error_on_line(impl->methods.empty() ? 0 : impl->methods.front().line,
                                 base::format("'impl Drop for {}' desteklenmiyor: değerin 'drop' yöntemi hiç çağrılmaz",
                                              impl->type_name));
        register_data(item);
    }
    for (Item& item : items)
        register_functions(item);
    // Two impls of one generic trait for a type (`Conv<u8>` and `Conv<i64>`) give it two methods of one name, which a
    // call here cannot tell apart.
    if (library_impl_clash)
        return Failure(*library_impl_clash);
    if (defined_twice)
        return Failure(
            base::format("'{}' iki kez tanımlı: bir türün aynı adlı iki yöntemi ayırt edilmez", *defined_twice));
    if (conversion_clash)
        return Failure(*conversion_clash);
    TRY(refuse_elision_failure());
    program.main = TRY_OR(find_function("main"), "main fonksiyonu bulunamadı");
    learn_seen_calls();
    list_seen_comparisons();

    while (!pending.empty()) {
        Pending last = std::move(pending.back());
        pending.pop_back();
        TRY(function(std::move(last)));
    }
    return std::move(program);
}

void Compiler::register_enum(code::TypeDef type) {
    const uint32_t id = program.types.size();
    enums[type.name] = id;
    for (uint32_t index = 0; const code::Variant& variant : type.variants)
        variants[variant.name].push_back({id, index++, static_cast<uint32_t>(variant.fields.size())});
    program.types.push_back(std::move(type));
}

void Compiler::register_data(Item& item) {
    const auto derives_clone = [&](const std::vector<std::string>& derives, const std::string& name) {
        if (std::ranges::contains(derives, "Clone"))
            clone_types.insert(name);
    };
    // What `#[derive]` gives a type is an impl of the trait for it, where its type parameters have the trait too.
    const auto note_derives = [&](const std::vector<std::string>& derives, const std::string& name,
                                  const std::vector<std::string>& generics) {
        parser::Type::Path path{name};
        for (const std::string& each : generics)
            path.args.emplace_back(parser::Type::Path{each});
        const parser::Type* type = &kept_types.emplace_back(std::move(path));
        for (const std::string& trait : derives) {
            std::vector<std::pair<std::string, std::string>> bounds;
            for (const std::string& each : generics)
                bounds.emplace_back(each, trait);
            trait_impls[trait].push_back({type, generics, std::move(bounds)});
        }
    };
    if (auto* record = item.as<Item::Struct>()) {
        derives_clone(record->derives, record->name);
        note_derives(record->derives, record->name, record->generics);
        remember_lifetimes(record->name, record->field_types);
        structs[record->name] = {static_cast<uint32_t>(program.types.size()), record->fields, record->tuple,
                                 remember_fields(record->fields, std::move(record->field_types)),
                                 record->derives_default};
        structs[record->name].derives_clone = std::ranges::contains(record->derives, "Clone");
        program.types.push_back({.name = record->name, .copy = record->copy, .fields = record->fields});
        if (!record->generics.empty())
            type_parameters[record->name] = std::move(record->generics);
    } else if (auto* choice = item.as<Item::Enum>()) {
        derives_clone(choice->derives, choice->name);
        note_derives(choice->derives, choice->name, choice->generics);
        code::TypeDef type{.name = choice->name, .is_enum = true, .copy = choice->copy};
        for (const auto& [name, shape] : choice->variants)
            type.variants.push_back({name, shape.field_names()});
        const uint32_t id = program.types.size();
        register_enum(std::move(type));
        if (!choice->generics.empty())
            type_parameters[choice->name] = std::move(choice->generics);
        for (const auto& [name, shape] : choice->variants)
            remember_lifetimes(choice->name, shape.field_types);
        for (auto& [name, shape] : choice->variants) {
            const auto* types = remember_fields(shape.field_names(), std::move(shape.field_types));
            std::ranges::find(variants[name], id, &VariantInfo::type)->field_types = types;
        }
    } else if (auto* named = item.as<Item::Const>()) {
        consts.insert_or_assign(named->name, ConstInfo{std::move(named->value), std::move(named->ty)});
    } else if (auto* trait = item.as<Item::Trait>()) {
        traits.insert_or_assign(trait->name, std::move(*trait));
    } else if (auto* alias = item.as<Item::Alias>()) {
        aliases.insert_or_assign(alias->name, std::move(*alias));
    }
}

void Compiler::register_functions(Item& item) {
    // A type's several `impl From` give it several functions `T::from`, which a call tells apart by what it converts
    // (conversions.cpp): the first keeps the name, and each is found through `conversions`.
    // `converts` holds the impl's type parameters where it is an `impl From`.
    // A library type's methods are listed by the kind of value that they are for (`list_library_method`).
    const auto enter = [&](const std::string& name, parser::Func& func, Surroundings around,
                           const std::vector<std::string>* converts = nullptr, bool listed = true) {
        const bool another_conversion = converts && conversions.contains(*around.self_type);
        if (fns.contains(name) && !defined_twice && !another_conversion)
            defined_twice = name;
        const uint32_t index = add_function(name);
        program.funcs[index].arity = func.has_self + func.params.size(); // for the calls compiled before it
        remember_signature(index, func);
        if (!elision_failure && elision_fails(func, impl_generics))
            elision_failure.emplace(func.line, func.name);
        if (converts)
            register_conversion(*around.self_type, func, index, *converts);
        if (!another_conversion) {
            fns[name] = index;
            diverging_names.reset();
        }
        top_level_fns.insert(name);
        if (around.self_type && func.has_self) {
            if (listed)
                program.methods.push_back({*around.self_type, func.name, index});
            own_methods[name] = func.self_param;
            if (func.self_param != parser::Func::SelfParam::MutRef)
                unchanging_methods.insert(func.name);
        }
        if (around.self_type && !func.has_self && func.ret && !func.ret->is<parser::Type::Ref>() &&
            (func.ret->name() == "Self" || func.ret->name() == *around.self_type))
            constructors[name] = *around.self_type;
        pending.push_back({index, std::move(func), std::move(around)});
    };

    if (auto* free = item.as<Item::Fn>()) {
        enter(free->func.name, free->func, {});
    } else if (auto* impl = item.as<Item::Impl>()) {
        if (impl->trait_name == "Copy")
            copy_impls.insert(impl->type_name);
        if (impl->trait_name == "Clone")
            clone_types.insert(impl->type_name);
        // A generic impl writes its item in its own type parameters. Of a type with two impls (`W<u8>`, `W<u16>`),
        // neither is followed.
        if (impl->trait_name == "Iterator") {
            for (const auto& [name, type] : impl->associated_types) {
                if (name != "Item")
                    continue;
                const auto [at, first] = iterator_items.try_emplace(impl->type_name, nullptr);
                at->second = first ? &kept_types.emplace_back(type) : nullptr;
            }
        }
        const std::vector<std::string> defaults = add_default_methods(*impl);
        const std::string kind = library_kind(*impl);
        if (!kind.empty()) {
            if (impl->type_name.empty()) // a tuple or a slice
                impl->type_name = kind;
            library_impl_kinds[impl->type_name] = kind;
            library_impl_types[impl->type_name] = &kept_types.emplace_back(*impl->implemented);
        }
        if (!impl->trait_name.empty())
            trait_impls[impl->trait_name].push_back(
                {impl->implemented ? &kept_types.emplace_back(*impl->implemented) : nullptr, impl->generics,
                 impl->bounds});
        const AssociatedTypes* associated =
            impl->associated_types.empty()
                ? nullptr
                : &kept_associated.emplace_back(impl->trait_name, std::move(impl->associated_types));
        self_lifetimes = &impl->self_lifetimes;
        impl_generics = impl->generics;
        const base::OnExit registered{[&] {
            self_lifetimes = nullptr;
            impl_generics = {};
        }};
        for (parser::Func& method : impl->methods) {
            // A type may write both Display and Debug: each `fmt` keeps a name of its own.
            if (impl->trait_name == "Debug" && method.name == "fmt")
                method.name = std::string(code::DEBUG_FMT);
            const std::string name = impl->type_name + "::" + method.name;
            if (impl->implemented && impl->implemented->is<parser::Type::Ref>())
                reference_impls.insert(name);
            // The machine compares by these wherever Rust does, and by no method that only shares a name with them.
            std::string as_trait = impl->trait_name + "::" + method.name;
            const bool compares = code::is_comparison_trait(impl->trait_name) && method.has_self;
            const bool converts =
                impl->trait_name == "From" && method.name == "from" && !method.has_self && method.params.size() == 1;
            const bool has_self = method.has_self;
            note_trait_of(name, impl->trait_name, impl->type_name);
            Surroundings around{.self_type = impl->type_name, .bounds = impl->bounds};
            if (std::ranges::contains(defaults, method.name))
                around.default_of = impl->trait_name;
            if (!kind.empty()) {
                const std::string method_name = method.name;
                const parser::Func::SelfParam taken = method.self_param;
                const bool changes = method.self_param == parser::Func::SelfParam::MutRef;
                if (changes && kind != code::TEXT_KIND && kind != code::LIST_KIND && kind != code::TUPLE_KIND &&
                    kind != code::MAP_KIND && kind != code::SET_KIND) {
                    scalar_changing_methods.insert(method.name);
                    scalar_changing_methods.insert(as_trait);
                }
                enter(name, method, around, converts ? &impl->generics : nullptr, false);
                if (has_self)
                    list_library_method(*library_impl_types[impl->type_name], kind, method_name, taken,
                                        std::move(as_trait), fns[name]);
                // `u8::twice(&2)` makes its literal a `u8`, as a typed parameter does.
                if (has_self && (!integer_type_named(kind).empty() || kind == "f32") && !changes)
                    parameter_types[fns[name]].front() = integer_type_node(kind);
            } else {
                // Of an `Option` or a `Result`, the type's own method of the name may come first.
                const bool choice = (impl->type_name == "Option" || impl->type_name == "Result") &&
                                    !impl->trait_name.empty() && has_self;
                if (choice)
                    choice_impl_methods.insert(method.name);
                const bool listed = !choice || !choice_finds_own(impl->type_name, method.name, method.self_param);
                enter(name, method, around, converts ? &impl->generics : nullptr, listed);
                // `Trait::name(&x)` finds the method by its trait's name.
                if (compares || (!impl->trait_name.empty() && has_self))
                    program.methods.push_back({impl->type_name, std::move(as_trait), fns[name]});
                // `sum` and `product` of a walk find the type's own `Sum` and `Product` by the type's name.
                else if ((impl->trait_name == "Sum" || impl->trait_name == "Product") && !has_self)
                    program.methods.push_back({impl->type_name, name.substr(impl->type_name.size() + 2), fns[name]});
            }
            if (has_self && traits.contains(impl->trait_name) && std::ranges::contains(impl->generics, impl->type_name))
                blanket_methods[name.substr(impl->type_name.size() + 2)] = {
                    fns[name], impl->type_name, impl->trait_name,
                    std::ranges::contains(impl->bounds, impl->type_name, &std::pair<std::string, std::string>::first) ||
                        std::ranges::contains(impl->written_bounds, impl->type_name,
                                              &std::pair<std::string, parser::Type>::first)};
            if (associated)
                associated_types[fns[name]] = associated;
            if (impl->self_type)
                generic_impls[fns[name]] = {&kept_types.emplace_back(*impl->self_type), impl->generics, impl->bounds,
                                            impl->callable_bounds, impl->written_bounds};
        }
    }
}

Outcome<void> Compiler::refuse_elision_failure() {
    if (!elision_failure)
        return {};
    return error_on_line(elision_failure->first,
                         base::format("'{}' sonucundaki '&' hangi parametreden ödünç aldığını söylemiyor (ömür "
                                      "belirteci eksik), ki rustc bunu derlemez: ömrü yazın ('a) ya da kendi değerini "
                                      "döndürün",
                                      elision_failure->second));
}

uint32_t Compiler::add_function(std::string name) {
    program.funcs.push_back({.name = std::move(name)});
    return program.funcs.size() - 1;
}

Outcome<void> Compiler::function(Pending pending) {
    const parser::Func& func = pending.func;
    // The functions declared in another function's body are gone with it, and their addresses may be taken again.
    inner_fns.clear();
    fn_state = {.around = std::move(pending.around), .line = func.line, .boxed = scan_boxed(func.body)};
    std::ranges::copy(func.bounds, std::back_inserter(fn_state.around.bounds));
    open_scope();
    if (func.has_self) {
        Local& self = declare_local("self");
        // In the order of `SelfParam`: self, mut self, &self, &mut self.
        constexpr Access ACCESS[] = {Access::Owner, Access::Mutable, Access::Shared, Access::Fixed};
        using enum Holding::Kind;
        constexpr Holding::Kind HOLDS[] = {Owned, Owned, Shared, Unique};
        self.access = ACCESS[std::to_underlying(func.self_param)];
        self.holds.kind = HOLDS[std::to_underlying(func.self_param)];
        self.record = fn_state.around.self_type.value_or("");
        // `mut self` is the method's own: a `Copy` receiver is copied, so that a change stays inside the method.
        if (func.self_param == parser::Func::SelfParam::Mutable) {
            emit(Op::Load, self.slot, code::COPY);
            emit(Op::Store, self.slot);
        }
    }

    std::vector<const Pat*> patterns;
    std::vector<const parser::Type*> declared;
    for (const parser::Param& param : func.params) {
        patterns.push_back(&param.pat);
        declared.push_back(&param.ty);
    }
    TRY(parameters(patterns, declared));
    for (const parser::Param& param : func.params) {
        type_parameter(param.pat, param.ty);
        borrow_parameter(param);
        if (const auto* bind = param.pat.as<Pat::Bind>(); bind && makes_guard(nullptr, &param.ty))
            std::ranges::find(std::views::reverse(fn_state.scopes.back()), bind->name, &Local::name)->guard = true;
        if (const auto* bind = param.pat.as<Pat::Bind>())
            declare_access(*std::ranges::find(std::views::reverse(fn_state.scopes.back()), bind->name, &Local::name),
                           bind->mutable_, &param.ty, nullptr);
        else
            hold_bindings(param.pat, holding_of_type(param.ty), 0);
    }
    fn_state.returns = func.ret ? &*func.ret : nullptr;
    const Names diverging = diverging_functions(); // a copy: the block below may add functions
    if (const auto twice = assigned_twice(func, diverging))
        return error_on_line(
            twice->line,
            twice->unset ? base::format("'{}' kapanıştan önce her yolda değer almadı: kapanışta atanamaz", twice->name)
                         : base::format("'{}' mut olarak bildirilmedi: ikinci kez atanamaz", twice->name));
    TRY(infer_lets(func));
    TRY(refuse_elision_failure()); // of a function declared in the body, which inference registered
    TRY(check_moves(func, pending.index, diverging));
    TRY(check_borrows(func, pending.index, diverging));
    fn_state.body = &func.body;
    TRY(block(func.body, fn_state.returns));
    return finish_function(pending.index, func.has_self + patterns.size());
}

// The program's functions that return `!`, whose calls end the path they stand on.
const Names& Compiler::diverging_functions() const {
    if (diverging_names)
        return *diverging_names;
    Names& diverging = diverging_names.emplace();
    for (const auto& [name, index] : fns) {
        const auto result = result_types.find(index);
        if (result != result_types.end() && result->second->name() == "!")
            diverging.insert(name.substr(name.rfind(':') + 1));
    }
    return diverging;
}

// An integer parameter of a named type takes that type on entry, and keeps it when it is assigned to.
void Compiler::type_parameter(const Pat& pat, const parser::Type& declared) {
    const std::string_view type = integer_type(&declared);
    const auto* bind = pat.as<Pat::Bind>();
    if (!bind)
        return;
    // The parameters are the scope's first locals, and a later one of the same name takes the place.
    Local& local = *std::ranges::find(std::views::reverse(fn_state.scopes.back()), bind->name, &Local::name);
    local.declared = &declared;
    if (type.empty())
        return;
    local.type = type;
    // A call types its arguments as the parameters declare them; an i64 or isize has the range of an untyped integer,
    // so one that a call through a value hands on untyped is the same number, and only its name is missing.
    if (type == "i64" || type == "isize")
        return;
    load_local(local, code::COPY);
    declare_type(type);
    emit(local.boxed ? Op::StoreCell : Op::Store, local.slot);
}

// A `&mut` parameter is the caller's element itself, and is handed on as such.
void Compiler::borrow_parameter(const parser::Param& param) {
    const auto* bind = param.pat.as<Pat::Bind>();
    const auto* reference = param.ty.as<parser::Type::Ref>();
    if (!bind || !reference || !reference->mutable_)
        return;
    std::ranges::find(std::views::reverse(fn_state.scopes.back()), bind->name, &Local::name)->borrows = true;
}

namespace {

// Whether a declared type holds a `&mut` anywhere (`&mut P`, `(usize, &mut P)`), whose parts are then lent.
bool lends_mutably(const parser::Type& type) {
    if (const auto* reference = type.as<parser::Type::Ref>())
        return reference->mutable_ || lends_mutably(*reference->inner);
    if (const auto* path = type.as<parser::Type::Path>())
        return std::ranges::any_of(path->args, [](const parser::Type& part) { return lends_mutably(part); });
    if (const auto* tuple = type.as<parser::Type::Tuple>())
        return std::ranges::any_of(tuple->elems, [](const parser::Type& part) { return lends_mutably(part); });
    if (const auto* slice = type.as<parser::Type::Slice>())
        return lends_mutably(*slice->elem);
    return false;
}

} // namespace

// Whether a value of a declared type may be a `Copy` record, tuple or array, which a read by value copies.
bool Compiler::may_be_copy(const parser::Type& type) const {
    if (const auto* tuple = type.as<parser::Type::Tuple>())
        return !tuple->elems.empty();
    if (type.is<parser::Type::Slice>())
        return true;
    const auto* path = type.as<parser::Type::Path>();
    if (!path)
        return false;
    if (path->name == "Option" || path->name == "Result")
        return std::ranges::any_of(path->args, [&](const parser::Type& part) { return may_be_copy(part); });
    if (const auto record = structs.find(path->name); record != structs.end())
        return program.types[record->second.type].copy;
    const auto choice = enums.find(path->name);
    return choice != enums.end() && program.types[choice->second].copy;
}

// Arguments arrive in consecutive slots, so all of those are handed out before any pattern takes more.
Outcome<void> Compiler::parameters(std::span<const Pat* const> patterns, std::span<const parser::Type* const> declared,
                                   bool borrows) {
    uint32_t slot = fn_state.next_slot;
    for (const Pat* pat : patterns) {
        if (const auto* bind = pat->as<Pat::Bind>())
            declare_local(bind->name).access = bind->mutable_ ? Access::Mutable : Access::Fixed;
        else
            ++fn_state.next_slot;
    }

    // An argument is taken as it is handed over. A parameter that takes a `Copy` argument by value and may change it
    // (`mut p` after a `&`, or declared as no reference) copies it, for the library hands over elements as they lie
    // in their list. Those of a closure that a call over `&mut`s of elements runs (`borrows`) are the elements
    // themselves, as the names of a `for` over them are; without a `&` or a declared type, that may be so of any.
    for (size_t at = 0; at < patterns.size(); ++at) {
        const Pat* pat = patterns[at];
        const auto* bind = pat->as<Pat::Bind>();
        const parser::Type* type = at < declared.size() ? declared[at] : nullptr;
        const bool lent = type ? lends_mutably(*type) : borrows;
        if (bind && fn_state.boxed.contains(bind->name))
            emit(Op::BoxLocal, slot);
        if (!bind && !TRY(pattern(*pat, slot, lent)).empty())
            return error("parametre deseni her değerle eşleşmeli");
        if (bind) {
            Local& local = *std::ranges::find(std::views::reverse(fn_state.scopes.back()), bind->name, &Local::name);
            if (lent && !(pat->references > 0)) {
                local.borrows = true;
            } else if (bind->mutable_ && ((pat->references > 0) || (type && may_be_copy(*type)))) {
                load_local(local, code::COPY);
                emit(local.boxed ? Op::StoreCell : Op::Store, local.slot);
            }
        }
        ++slot;
    }
    return {};
}

Outcome<void> Compiler::finish_function(uint32_t index, size_t arity) {
    emit(Op::Return);
    if (std::max(fn_state.next_slot, here()) > code::MAX_SLOTS)
        return error("fonksiyon çok büyük");

    code::Func& func = program.funcs[index];
    func.code = std::move(fn_state.code);
    func.lines = std::move(fn_state.lines);
    func.arity = arity;
    func.nlocals = std::max(func.arity, fn_state.next_slot);
    return {};
}

uint32_t Compiler::constant(code::Constant value) {
    using Key = decltype(pool)::key_type;
    Key key = std::visit(base::Overloaded{[](double real) { return Key(std::bit_cast<uint64_t>(real)); },
                                          [](const auto& exact) { return Key(exact); }},
                         value);

    const auto [entry, is_new] = pool.try_emplace(std::move(key), program.constants.size());
    if (is_new)
        program.constants.push_back(std::move(value));
    return entry->second;
}

uint32_t Compiler::emit(Op op, uint32_t a, uint32_t b) {
    const code::Ins ins{op, a, b};
    const code::StackEffect effect = code::stack_effect(ins);
    fn_state.stack_depth += effect.pushes - effect.single_pops - effect.group_pops;
    fn_state.code.push_back(ins);
    fn_state.lines.push_back(fn_state.line);
    ++instruction_count;
    return here() - 1;
}

void Compiler::patch(const Jumps& jumps, uint32_t target) {
    for (const uint32_t jump : jumps)
        fn_state.code[jump].a = target;
}

// Jumps away with the value of a branch; the next branch begins without it.
uint32_t Compiler::leave_branch() {
    --fn_state.stack_depth;
    return emit(Op::Jump);
}

uint32_t Compiler::store_temporary() {
    emit(Op::Store, fn_state.next_slot);
    return fn_state.next_slot++;
}

Local& Compiler::declare_local(const std::string& name, std::string_view type) {
    return fn_state.scopes.back().emplace_back(name, fn_state.next_slot++, fn_state.boxed.contains(name), type);
}

Local& Compiler::bind_local(const std::string& name, std::string_view type) {
    Local& local = declare_local(name, type);
    initialise(local);
    return local;
}

void Compiler::initialise(const Local& local) {
    emit(Op::Store, local.slot);
    if (local.boxed)
        emit(Op::BoxLocal, local.slot);
}

const Local* Compiler::lookup(std::string_view name) const {
    for (const auto& scope : std::views::reverse(fn_state.scopes)) {
        for (const Local& local : std::views::reverse(scope)) {
            if (local.name == name)
                return &local;
        }
    }
    return nullptr;
}

const Local* Compiler::local_named_by(const Expr& expr) const {
    const std::string* name = expr.plain_name();
    return name ? lookup(*name) : nullptr;
}

const Local* Compiler::changed_through(const Expr& expr) const {
    const Expr* at = &expr;
    for (const auto* unary = at->as<Expr::Unary>(); unary && (unary->op == "&mut" || unary->op == "*");
         unary = at->as<Expr::Unary>())
        at = &*unary->operand;
    const Local* local = local_named_by(*at);
    return local ? changed_by(*local) : nullptr;
}

// What a value given where its type is written tells the elements of: what it changes, unless the binding that it
// names only may hold that `&mut`.
const Local* Compiler::told_through(const Expr& expr) const {
    const Expr* at = &expr;
    for (const auto* unary = at->as<Expr::Unary>(); unary && (unary->op == "&mut" || unary->op == "*");
         unary = at->as<Expr::Unary>())
        at = &*unary->operand;
    const Local* local = local_named_by(*at);
    return local && local->changes_guessed ? nullptr : changed_through(expr);
}

const Local* Compiler::changed_by(const Local& local) const {
    if (!local.changes)
        return &local;
    for (const auto& scope : std::views::reverse(fn_state.scopes)) {
        for (const Local& each : scope) {
            if (each.slot == *local.changes)
                return &each;
        }
    }
    return nullptr;
}

const Local* Compiler::changed_by_mut(const Expr& value, const parser::Type* declared) const {
    if (declared) {
        const auto* ref = declared->as<parser::Type::Ref>();
        const auto* path = ref && ref->mutable_ ? ref->inner->as<parser::Type::Path>() : nullptr;
        if (!path ||
            !std::ranges::all_of(path->args, [](const parser::Type& arg) { return arg.is<parser::Type::Infer>(); }))
            return nullptr;
    }
    const auto* unary = value.as<Expr::Unary>();
    const Local* named = local_named_by(value);
    return (unary && unary->op == "&mut") || (named && named->changes) ? changed_through(value) : nullptr;
}

void Compiler::load_local(const Local& local, uint32_t sharing) {
    emit(local.boxed ? Op::LoadCell : Op::Load, local.slot, local.borrows ? code::SHARE : sharing);
}

namespace {

// The methods that hand out `&mut`s to elements, and those that pass on the `&mut`s of the sequence or option they
// are called on. What another method makes of them (a count, a sum, a mapped value) is a value of its own.
constexpr std::string_view BORROWING_METHODS[] = {"iter_mut", "values_mut", "get_mut",   "first_mut", "last_mut",
                                                  "as_mut",   "peek_mut",   "front_mut", "back_mut",  "chunks_mut"};
constexpr std::string_view PASSING_METHODS[] = {
    "enumerate",  "rev",    "skip",     "take",   "step_by",   "zip",    "filter", "find",       "skip_while",
    "take_while", "chain",  "peekable", "next",   "next_back", "last",   "nth",    "min_by_key", "max_by_key",
    "min_by",     "max_by", "unwrap",   "expect", "into_iter", "by_ref", "fuse",   "inspect",    "flatten"};

} // namespace

bool Compiler::yields_borrows(const Expr& expr) const {
    if (const auto* unary = expr.as<Expr::Unary>())
        return unary->op == "&mut" || (unary->op == "&" && yields_borrows(*unary->operand));
    if (const auto* call = expr.as<Expr::MethodCall>()) {
        if (std::ranges::contains(BORROWING_METHODS, call->method) || puts_payload(*call) ||
            (std::ranges::contains(PASSING_METHODS, call->method) && yields_borrows(*call->receiver)))
            return true;
        // An `Option`'s `map` or `and_then` of a `&mut` whose closure gives one into it
        // (`g.get_mut(1).and_then(|r| r.get_mut(1))`).
        if ((call->method != "map" && call->method != "and_then") || call->args.size() != 1 ||
            !yields_borrows(*call->receiver))
            return false;
        const Expr& given = call->args.front();
        if (const auto* closure = given.as<Expr::Closure>())
            return yields_borrows(*closure->body);
        // Or a function of the program's named there that gives one (`.and_then(pick)`).
        return given.is<Expr::Path>() && call_yields_borrows(Expr::Call{given.clone(), {}, call->line});
    }
    if (const auto* tried = expr.as<Expr::Try>())
        return yields_borrows(*tried->expr);
    if (const auto* block = expr.as<Expr::Block>())
        return block->block.tail && yields_borrows(*block->block.tail);
    // A branch's value may be any of its branches' (`if c { r.get_mut(0) } else { None }`).
    if (const auto* branch = expr.as<Expr::If>())
        return (branch->then_block.tail && yields_borrows(*branch->then_block.tail)) ||
               (branch->else_branch && yields_borrows(*branch->else_branch));
    if (const auto* match = expr.as<Expr::Match>())
        return std::ranges::any_of(match->arms, [&](const Expr::Arm& arm) { return yields_borrows(arm.body); });
    if (const auto* call = expr.as<Expr::Call>())
        return call_yields_borrows(*call);
    const Local* local = local_named_by(expr);
    return local && local->borrows;
}

// `Some(&mut v[0])`, and a call of the program's function declared to give a `&mut`, or an `Option` or `Result` of one.
bool Compiler::call_yields_borrows(const Expr::Call& call) const {
    const auto* callee = call.callee->as<Expr::Path>();
    if (!callee)
        return false;
    const Segments path = resolve_self(callee->segments);
    if (path.size() == 1 && (path[0] == "Some" || path[0] == "Ok") && call.args.size() == 1)
        return yields_borrows(call.args[0]);
    const auto function = find_function(segs(path));
    const auto result = function ? result_types.find(*function) : result_types.end();
    if (result == result_types.end())
        return false;
    const parser::Type* given = result->second;
    if (const auto* wrapper = given->as<parser::Type::Path>();
        wrapper && (wrapper->name == "Option" || wrapper->name == "Result") && !wrapper->args.empty())
        given = &wrapper->args[0];
    const auto* reference = given->as<parser::Type::Ref>();
    return reference && reference->mutable_;
}

void Compiler::borrow_local(const Local& local) {
    if (local.boxed)
        emit(Op::LoadRef, local.slot);
    else
        emit(Op::Load, local.slot, code::SHARE);
}

} // namespace kovra::zyl::compiler
