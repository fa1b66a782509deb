// Blocks, statements, branches and loops.
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/parser/parser.h"

namespace kovra::zyl::compiler {

using parser::Stmt;

Outcome<void> Compiler::block(const parser::Block& block, const parser::Type* tail_type) {
    const auto outer_fns = fn_state.around.nested_fns;
    open_scope();
    TRY(register_nested_fns(block));

    const size_t walked = fn_state.walked_blocks.size();
    fn_state.walked_blocks.push_back({.block = &block});
    for (size_t at = 0; at < block.stmts.size(); ++at) {
        fn_state.walked_blocks.back().at = at;
        TRY(check_temporary_borrow(block.stmts, at, block.tail ? &*block.tail : nullptr));
        TRY(statement(block.stmts[at]));
    }
    fn_state.walked_blocks.back().at = block.stmts.size();
    if (block.tail)
        TRY(check_temporary_borrow(block.stmts, block.stmts.size(), &*block.tail));
    if (block.tail && &block == fn_state.body)
        TRY(check_returned_borrow(*block.tail));
    if (block.tail && tail_type && with_collect_hint::reaches(*block.tail, *tail_type))
        TRY(hinted(*block.tail, *tail_type, [&](const Expr& made) -> Outcome<void> {
            TRY(expr(made));
            carry_value_holdings(*block.tail, made);
            return {};
        }));
    else if (block.tail) {
        if (!fn_state.bound_parts.empty())
            TRY(write_back_before(*block.tail));
        TRY(expr(*block.tail));
    } else
        emit(Op::Unit);
    // The integer type that the tail is declared to have, while its locals are still in scope to tell whether it has
    // it already.
    const std::string_view type = integer_type(tail_type);
    if (!block.tail || !surely_of_type(*block.tail, type))
        declare_type(type);
    if (block.tail)
        note_value_holding(*block.tail);
    if (block.tail && !fn_state.bound_parts.empty())
        TRY(write_back_after(*block.tail));

    release_scope();
    close_scope();
    fn_state.around.nested_fns = outer_fns;
    fn_state.walked_blocks.resize(walked);
    return {};
}

// A nested function can be called by whatever is compiled later, but hides a top-level one only inside its block.
Outcome<void> Compiler::register_nested_fns(const parser::Block& block) {
    std::shared_ptr<NestedFns> nested;
    for (const Stmt& stmt : block.stmts) {
        const auto* declared = stmt.as<Stmt::Fn>();
        if (!declared)
            continue;
        if (!nested) {
            // A constant that declares a function which uses the constant would nest without end.
            const auto outer = fn_state.around.nested_fns;
            const uint32_t depth = outer ? outer->depth + 1 : 0;
            if (depth == parser::MAX_NESTING)
                return error(TOO_DEEP);

            nested = std::make_shared<NestedFns>(NestedFns{.outer = outer, .depth = depth});
            fn_state.around.nested_fns = nested;
        }

        const std::string& name = declared->func->name;
        const auto known = inner_fns.find(&*declared->func);
        const uint32_t index = known != inner_fns.end() ? known->second : add_function(name);
        if (known == inner_fns.end()) {
            program.funcs[index].arity = declared->func->has_self + declared->func->params.size();
            remember_signature(index, *declared->func);
        }
        nested->fns[name] = index;
        if (!top_level_fns.contains(name)) {
            fns[name] = index;
            diverging_names.reset();
        }
        pending.push_back({index, *declared->func, {.nested_fns = nested}});
    }
    return {};
}

// An item declared in a block is checked as the same item at the top level: each function of a block has its index
// and its signature once the first walk of the body around it (inference) opens the block, so that the checks of a
// call into it (its bounds, what its result borrows) find it as they find a top-level one, and its own signature is
// checked as a top-level one's.
void Compiler::register_inner_fn(const parser::Func& func) {
    const auto [entry, first] = inner_fns.try_emplace(&func, 0);
    if (!first)
        return;
    entry->second = add_function(func.name);
    program.funcs[entry->second].arity = func.has_self + func.params.size();
    remember_signature(entry->second, func);
    if (!elision_failure && elision_fails(func, impl_generics))
        elision_failure.emplace(func.line, func.name);
}

Outcome<void> Compiler::statement(const Stmt& stmt) {
    const Expr* used = nullptr;
    if (const auto* binding = stmt.as<Stmt::Let>())
        used = binding->init ? &*binding->init : nullptr;
    else if (const auto* plain = stmt.as<Stmt::Expr>())
        used = &plain->expr;
    if (used && !fn_state.bound_parts.empty())
        TRY(write_back_before(*used));

    if (const auto* binding = stmt.as<Stmt::Let>()) {
        TRY(temporary_scope([&] { return let_part(*binding); }));
    } else if (const auto* plain = stmt.as<Stmt::Expr>()) {
        fn_state.line = plain->line;
        if (plain->without_semicolon && has_value(plain->expr))
            return error("blok bir değer veriyor, deyim olarak () vermeli: sonuna ';' yazın");
        TRY(temporary_scope([&] -> Outcome<void> {
            TRY(expr(plain->expr));
            emit(Op::Pop);
            return {};
        }));
    }
    if (!used || fn_state.bound_parts.empty())
        return {};
    emit(Op::Unit);
    TRY(write_back_after(*used));
    emit(Op::Pop);
    return {};
}

Outcome<void> Compiler::let(const Stmt::Let& let) {
    fn_state.line = let.line;
    const parser::Type* declared = let.ty ? &*let.ty : inferred_type(let.pat);
    if (!let.init)
        emit(Op::Unit);
    else if (const Lending lent = lending(let.pat); lent != Lending::Nothing && !let.pat.is<Pat::Bind>())
        TRY(lend(*let.init, lent)); // `let (ref mut a, _) = t;` takes `t` itself apart
    else if (const auto* extended = extended_guard(*let.init)) {
        fn_state.extended_guard = extended;
        TRY(typed(*let.init, declared));
        fn_state.extended_guard = nullptr;
    } else
        TRY(typed(*let.init, declared));
    // What rustc's borrow check refuses comes after what its type check does.
    if (let.init && !let.ty)
        TRY(check_closures_without_signature(*let.init));

    const bool borrows = let.init && yields_borrows(*let.init);
    if (const auto* bind = let.pat.as<Pat::Bind>()) {
        if (bind->taken != Pat::Taken::Value) {
            const bool changing = bind->taken == Pat::Taken::RefMut;
            return error(base::format("'let ref{} {}' okunmuyor: 'let {} = &{}...' yazın", changing ? " mut" : "",
                                      bind->name, bind->name, changing ? "mut " : ""));
        }
        const std::string_view type = integer_type(declared);
        // The value's type is worked out before the new name hides an older one of the same name.
        Local local{.name = bind->name, .slot = 0, .boxed = false, .type = type, .declared = declared};
        if (let.init)
            type_by_first_value(local, *let.init);
        const std::string_view elements = !let.ty && let.init ? element_form_of(*let.init) : "";
        const Local* changed = let.init ? changed_by_mut(*let.init, let.ty ? &*let.ty : nullptr) : nullptr;
        const std::optional<uint32_t> changes = changed ? std::optional(changed->slot) : std::nullopt;
        // A `&` or a `&mut` declared with the type of its elements tells them.
        if (const auto* unary = let.init && let.ty ? let.init->as<Expr::Unary>() : nullptr;
            unary && unary->op.starts_with('&') && !changed) {
            if (const Local* told = told_through(*unary->operand))
                told->untold_elements = false;
        }
        // Else what the value is made of may be such a collection or hold a `&mut` of it (`Some(&mut v).unwrap()`,
        // `let g = v;`).
        const Local* held = !changed && !let.ty && let.init ? untold_held(*let.init) : nullptr;
        const std::optional<uint32_t> holds = held ? std::optional(held->slot) : std::nullopt;
        Local& bound = bind_local(bind->name, local.type);
        bound.changes = holds ? holds : changes;
        bound.changes_guessed = holds && !let.init->plain_name();
        bound.element_form = elements;
        bound.element_class = inferred_element_class(*bind, let.init ? &*let.init : nullptr);
        bound.borrows = borrows;
        bound.guard = makes_guard(let.init ? &*let.init : nullptr, let.ty ? &*let.ty : nullptr);
        bound.declared = local.declared;
        bound.moved_by_making = !let.ty && let.init ? moved_by_making(*let.init) : "";
        bound.list_form = !let.ty && let.init ? list_form_of(*let.init, true) : "";
        bound.untold_elements = !let.ty && let.init && makes_untold_collection(*let.init);
        declare_access(bound, bind->mutable_, let.ty ? &*let.ty : nullptr, let.init ? &*let.init : nullptr);
        if (!let.init && !bind->mutable_)
            bound.access = Access::Later;
        if (let.init)
            move_guards(std::span(&*let.init, 1));
        return {};
    }

    // `let (a, b);` declares each name, to be given its value later as a `let x;` is.
    if (!let.init && !let.else_block && let.pat.is<Pat::Tuple>()) {
        emit(Op::Pop);
        const auto declare = [&](this const auto& declare, const Pat& pat) -> void {
            if (const auto* parts = pat.as<Pat::Tuple>()) {
                for (const Pat& part : parts->elems)
                    declare(part);
            } else if (const auto* bind = pat.as<Pat::Bind>()) {
                emit(Op::Unit);
                bind_local(bind->name).access = bind->mutable_ ? Access::Mutable : Access::Later;
            }
        };
        declare(let.pat);
        return {};
    }

    const size_t earlier_locals = fn_state.scopes.back().size();
    // A part bound to a `&mut` written beside it (`let (g, k) = (&mut v, 1)`) changes what that names, found before
    // the pattern binds its names.
    const auto* parts = let.pat.as<Pat::Tuple>();
    const auto* tuple = let.init && !let.ty ? let.init->as<Expr::Tuple>() : nullptr;
    std::vector<std::pair<const std::string*, uint32_t>> changes;
    for (size_t at = 0;
         parts && tuple && !parts->slice && parts->elems.size() == tuple->elems.size() && at < tuple->elems.size();
         ++at) {
        const auto* bind = parts->elems[at].as<Pat::Bind>();
        if (const Local* changed = bind ? changed_by_mut(tuple->elems[at], nullptr) : nullptr)
            changes.emplace_back(&bind->name, changed->slot);
    }
    matched_source = {let.init ? &*let.init : nullptr, false};
    const Jumps failures = TRY(pattern(let.pat, store_temporary(), borrows,
                                       holding_of_let(let.ty ? &*let.ty : nullptr, let.init ? &*let.init : nullptr)));
    if (let.init)
        declare_parts_access(let.pat, *let.init, earlier_locals);
    for (const auto& [name, slot] : changes) {
        const std::span bound = std::span(fn_state.scopes.back()).subspan(earlier_locals);
        if (const auto local = std::ranges::find(bound, *name, &Local::name); local != bound.end())
            local->changes = slot;
    }
    if (changes.empty() && let.init && !let.ty)
        note_changed_through_pattern(let.pat, *let.init, earlier_locals);
    if (failures.empty() && !let.else_block)
        return {};

    const uint32_t matched = emit(Op::Jump);
    land(failures);
    if (let.else_block)
        TRY(let_else(*let.else_block, earlier_locals));
    else
        emit(Op::Panic, str_const("let deseni eşleşmedi"));
    land({matched});
    return {};
}

// A name that a tuple pattern binds to a part of a tuple written beside it (`let (a, b) = (x, y)`) holds what that part
// is, as a `let` of the part alone would.
void Compiler::declare_parts_access(const Pat& pat, const Expr& value, size_t earlier_locals) {
    const auto* parts = pat.as<Pat::Tuple>();
    const auto* tuple = value.as<Expr::Tuple>();
    if (!parts || parts->slice || !tuple || parts->elems.size() != tuple->elems.size())
        return;
    const std::span bound = std::span(fn_state.scopes.back()).subspan(earlier_locals);
    for (size_t part = 0; part < tuple->elems.size(); ++part) {
        const auto* bind = parts->elems[part].as<Pat::Bind>();
        if (!bind || bind->mutable_)
            continue;
        if (const auto local = std::ranges::find(bound, bind->name, &Local::name);
            local != bound.end() && !local->borrows)
            declare_access(*local, false, nullptr, &tuple->elems[part]);
    }
}

// A `&mut` of a collection whose elements nothing has told, or that collection, which a pattern's value holds
// (`if let Some(g) = Some(&mut v)`, `let (g, k) = pick(&mut v, w)`, `for g in Some(&mut v).into_iter()`, a `match` of
// a binding that holds one; see `untold_held`): each name that the pattern binds may be that `&mut`, and what is put
// through it tells the collection's elements. A tuple pattern and a `Some` or an `Ok` of one are read part by part
// where the value is written alike (`(Some(g), k) = (Some(&mut v), w)`).
void Compiler::note_changed_through_pattern(const Pat& pat, const Expr& value, size_t earlier_locals) {
    const auto* parts = pat.as<Pat::Tuple>();
    if (const auto* tuple = value.as<Expr::Tuple>();
        parts && !parts->slice && tuple && parts->elems.size() == tuple->elems.size()) {
        for (size_t at = 0; at < tuple->elems.size(); ++at)
            note_changed_through_pattern(parts->elems[at], tuple->elems[at], earlier_locals);
        return;
    }
    const auto* wrapped = pat.as<Pat::TupleStruct>();
    const auto* call = value.as<Expr::Call>();
    const auto* callee = call ? call->callee->as<Expr::Path>() : nullptr;
    if (wrapped && callee && wrapped->elems.size() == 1 && call->args.size() == 1 && wrapped->path.size() == 1 &&
        callee->segments.size() == 1 && wrapped->path[0] == callee->segments[0] &&
        (wrapped->path[0] == "Some" || wrapped->path[0] == "Ok")) {
        note_changed_through_pattern(wrapped->elems[0], call->args[0], earlier_locals);
        return;
    }
    const Local* changed = untold_held(value);
    if (!changed)
        return;
    Names names;
    pat_names(pat, names);
    for (Local& bound : std::span(fn_state.scopes.back()).subspan(earlier_locals)) {
        if (!bound.changes && names.contains(bound.name)) {
            bound.changes = changed->slot;
            bound.changes_guessed = names.size() > 1;
        }
    }
}

// The collection whose elements nothing has told that a value may be, or hold a `&mut` of: a `&mut` of it, the
// binding itself or one that holds such a `&mut`, anywhere in the calls, method calls, tuples, arrays and `vec!`s
// that the value is made of (`pick(&mut v, w)`, `Some(&mut v).into_iter()`); none where it may be one of two
// collections, or hold a `&mut` of either.
const Local* Compiler::untold_held(const Expr& value) const {
    const Local* held = nullptr;
    bool several = false;
    const auto read = [&](this const auto& read, const Expr& part) -> void {
        const Local* found = nullptr;
        if (const auto* unary = part.as<Expr::Unary>(); unary && unary->op == "&mut") {
            found = changed_through(part);
        } else if (unary && unary->op == "*") {
            read(*unary->operand);
        } else if (const Local* local = local_named_by(part); local && (local->changes || local->untold_elements)) {
            found = changed_by(*local);
        } else if (const auto* call = part.as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
            std::ranges::for_each(call->args, read);
        } else if (const auto* method = part.as<Expr::MethodCall>()) {
            // Those that give what they are called on, or what it holds; a `len` gives nothing of it.
            constexpr std::string_view GIVES_ON[] = {
                "into_iter", "iter_mut", "unwrap", "expect", "unwrap_or", "unwrap_or_else", "as_mut", "by_ref", "next",
                "take",      "clone",    "last",   "pop",    "nth",       "find",           "rev",    "skip",   "chain",
                "flatten",   "peekable"};
            if (std::ranges::contains(GIVES_ON, method->method))
                read(*method->receiver);
            std::ranges::for_each(method->args, read);
        } else if (const auto* tuple = part.as<Expr::Tuple>()) {
            std::ranges::for_each(tuple->elems, read);
        } else if (const auto* array = part.as<Expr::Array>()) {
            std::ranges::for_each(array->elems, read);
        } else if (const auto* macro = part.as<Expr::Macro>(); macro && macro->name == "vec" && !macro->repeats) {
            std::ranges::for_each(macro->args, read);
        }
        // A `&mut` of a collection that is told, or a binding that holds one, may be what a name is given as well.
        if (!found)
            return;
        several = several || (held && held != found);
        held = found;
    };
    read(value);
    return several || !held || !held->untold_elements ? nullptr : held;
}

namespace {

// The library's methods that change what they are called on, whatever kind of value that is.
constexpr std::string_view CHANGING_METHODS[] = {
    "push",
    "push_str",
    "push_back",
    "push_front",
    "pop",
    "pop_back",
    "pop_front",
    "insert",
    "insert_str",
    "remove",
    "clear",
    "truncate",
    "retain",
    "extend",
    "append",
    "extend_from_slice",
    "drain",
    "dedup",
    "dedup_by",
    "dedup_by_key",
    "sort",
    "sort_unstable",
    "sort_by",
    "sort_unstable_by",
    "sort_by_key",
    "sort_unstable_by_key",
    "sort_by_cached_key",
    "reverse",
    "swap",
    "swap_remove",
    "resize",
    "fill",
    "split_off",
    "write_str",
    "write_char",
    "iter_mut",
    "get_mut",
    "values_mut",
    "first_mut",
    "last_mut",
    "entry",
    "next",
};

// Methods whose result is a value of its own, not a reference into their receiver.
constexpr std::string_view OWNED_RESULTS[] = {"clone",
                                              "to_string",
                                              "to_owned",
                                              "to_vec",
                                              "collect",
                                              "iter",
                                              "into_iter",
                                              "chars",
                                              "bytes",
                                              "lines",
                                              "split_whitespace",
                                              "char_indices",
                                              "iter_mut",
                                              "map",
                                              "filter",
                                              "filter_map",
                                              "enumerate",
                                              "zip",
                                              "chain",
                                              "rev",
                                              "skip",
                                              "take",
                                              "step_by",
                                              "peekable",
                                              "skip_while",
                                              "take_while",
                                              "flat_map",
                                              "cloned",
                                              "copied",
                                              "inspect",
                                              "keys",
                                              "values",
                                              "values_mut",
                                              "windows",
                                              "chunks",
                                              "to_uppercase",
                                              "to_lowercase",
                                              "replace",
                                              "repeat",
                                              "join",
                                              "concat",
                                              "split_off",
                                              "to_ascii_uppercase",
                                              "to_ascii_lowercase"};
// The types whose values hold no reference: a binding of one that is not `mut` changes in no part.
constexpr std::string_view OWNED_NAMES[] = {"i8",  "i16",  "i32",   "i64", "i128", "isize", "u8",   "u16",   "u32",
                                            "u64", "u128", "usize", "f32", "f64",  "bool",  "char", "String"};
// The library's types, whose functions make values of their own.
constexpr std::string_view OWNED_TYPES[] = {"Vec",     "VecDeque", "String",   "HashMap",
                                            "HashSet", "BTreeMap", "BTreeSet", "Box"};

// What a field or an element is part of; nothing for any other place.
const Expr* base_of(const Expr& place) {
    if (const auto* field = place.as<Expr::Field>())
        return &*field->base;
    if (const auto* element = place.as<Expr::Index>())
        return &*element->base;
    return nullptr;
}

// The binding that a place belongs to, and whether the place is a field or an element of it.
std::pair<const Expr*, bool> root_of(const Expr& place) {
    const Expr* root = &place;
    bool part = false;
    for (; const Expr* base = base_of(*root); part = true)
        root = base;
    return {root, part};
}

} // namespace

std::pair<Access, std::string> Compiler::declared_access(const parser::Type& type) const {
    const std::string name(type.name());
    const std::string record = find_struct({name}) || enums.contains(name) ? name : "";
    if (const auto* reference = type.as<parser::Type::Ref>())
        return {reference->mutable_ ? Access::Fixed : Access::Shared, record};
    return {Access::Owner, record};
}

std::pair<Access, std::string> Compiler::access_of_value(const Expr& value) const {
    if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op.starts_with('&'))
        return {unary->op == "&mut" ? Access::Fixed : Access::Shared, ""};
    if (value.is<Expr::Int, Expr::Float, Expr::Str, Expr::Char, Expr::Bool, Expr::Tuple, Expr::Array, Expr::Repeat,
                 Expr::Range, Expr::Binary, Expr::Cast, Expr::Unary>())
        return {Access::Owner, ""};
    if (const auto* macro = value.as<Expr::Macro>(); macro && (macro->name == "vec" || macro->name == "format"))
        return {Access::Owner, ""};
    if (const auto* literal = value.as<Expr::StructLit>()) {
        const Segments path = resolve_self(literal->path);
        return {Access::Owner, find_struct(path) ? path.back() : ""};
    }
    if (const auto* call = value.as<Expr::MethodCall>();
        call && std::ranges::contains(OWNED_RESULTS, call->method) && !function_names.contains(call->method)) {
        const Local* receiver = local_named_by(*call->receiver);
        return {Access::Owner, call->method == "clone" && receiver ? receiver->record : ""};
    }
    // What a value that is called gives (`make()(3)`) is not known here.
    if (const auto* call = value.as<Expr::Call>(); call && call->callee->is<Expr::Path>()) {
        const Segments path = resolve_self(call->callee->as<Expr::Path>()->segments);
        if (path.size() > 1 && std::ranges::contains(OWNED_TYPES, path[path.size() - 2]))
            return {Access::Owner, ""};
        if (const auto made = constructors.find(segs(path)); made != constructors.end())
            return {Access::Owner, made->second};
        if (const StructInfo* record = find_struct(path); record && record->is_tuple)
            return {Access::Owner, path.back()};
        if (const auto function = fns.find(segs(path)); function != fns.end()) {
            const auto result = result_types.find(function->second);
            if (result == result_types.end())
                return {Access::Owner, ""}; // ()
            if (const auto known = known_access(*result->second))
                return *known;
        }
    }
    return {Access::Fixed, ""};
}

// What a declared result tells of a binding that holds it, where it tells anything: a `&mut` or a `&`, or a value of
// its own (the library's numbers, strings and collections, the program's own types, tuples and arrays). A type that
// may be a generic parameter, which the caller could make a `&mut`, tells nothing.
std::optional<std::pair<Access, std::string>> Compiler::known_access(const parser::Type& type) const {
    if (type.is<parser::Type::Ref, parser::Type::Tuple, parser::Type::Slice>())
        return declared_access(type);
    const std::string name(type.name());
    if (std::ranges::contains(OWNED_NAMES, name) || std::ranges::contains(OWNED_TYPES, name) || find_struct({name}) ||
        enums.contains(name))
        return declared_access(type);
    return std::nullopt;
}

void Compiler::declare_access(Local& local, bool is_mutable, const parser::Type* type, const Expr* value) const {
    auto [access, record] = type && !type->is<parser::Type::Infer>() ? declared_access(*type)
                            : value                                  ? access_of_value(*value)
                                                                     : std::pair(Access::Fixed, std::string());
    local.holds = holding_of_let(type, value);
    local.access = is_mutable ? Access::Mutable : access;
    local.access = effective_access(local);
    local.record = std::move(record);
}

Failure Compiler::unchangeable(const Local& local) const {
    if (const Access access = effective_access(local); access == Access::Shared || access == Access::SharedMutable)
        return error(base::format("'{}' bir & başvurusu: onunla değiştirilemez", local.name));
    return error(base::format("'{}' mut olarak bildirilmedi: değiştirilemez", local.name));
}

// Whether a change of a place reaches it through a `&mut` that a field, a tuple's part or an array's element of a
// binding that owns its value holds (`h.o.take()`, `t.0.push(1)`, `a[0].push_str("x")`, `h.v[0] = 1` of `h.v: &mut
// Vec<i32>`): that changes what the `&mut` refers to, and not the binding, which needs no `mut`. The steps down to the
// `&mut` must be the language's own, which a binding not `mut` lends as they are: a list's index is its `IndexMut`,
// which needs a
// `&mut` of the list. `itself`: the place's own value is reached through too, as a method's receiver is.
bool Compiler::changed_through_unique(const Expr& place, bool itself) const {
    std::vector<const Expr*> chain{&place};
    while (const Expr* base = base_of(*chain.back()))
        chain.push_back(base);
    for (size_t at = chain.size() - 1; at-- > (itself ? 0 : 1);) {
        const auto* element = chain[at]->as<Expr::Index>();
        if (element && list_form_of(*element->base, false) != "array")
            return false;
        const Holding::Kind kind = holding_before_compiling(*chain[at]).kind;
        if (kind == Holding::Kind::Shared) // a `&mut` behind a `&` lends no `&mut`
            return false;
        if (kind == Holding::Kind::Unique)
            return true;
    }
    return false;
}

// Whether a place is reached through the index of a list that is no array (a `Vec`'s, a `VecDeque`'s, a map's).
bool Compiler::through_list_index(const Expr& place) const {
    for (const Expr* each = &place; const Expr* base = base_of(*each); each = base) {
        if (each->is<Expr::Index>() && list_form_of(*base, false) != "array")
            return true;
    }
    return false;
}

Outcome<void> Compiler::check_change(const Expr& place, bool lends) const {
    if (const BehindShared* shared = shared_holder_of(place))
        return error(base::format("bir {} içindeki veri değiştirilemez: {} yalnız & başvurusu verir, ki rustc bunu "
                                  "derlemez ({})",
                                  shared->holder, shared->holder, lends ? "E0596" : "E0594"));
    if (const auto through = shared_on_the_way(place, false, false))
        return error(base::format("{} bir & başvurusu: onunla değiştirilemez", *through));
    // What an element of a list refers to (`*v[0] += 1` of a `Vec<&mut i32>`, or of `Box`es) is reached through the
    // list's `IndexMut`, which needs the list as `&mut`, whatever the element is.
    if (const auto* unary = place.as<Expr::Unary>(); unary && unary->op == "*") {
        const auto [root, part] = root_of(*unary->operand);
        const Local* local = part ? local_named_by(*root) : nullptr;
        if (local && effective_access(*local) == Access::Owner && !changed_through_unique(*unary->operand, true) &&
            through_list_index(*unary->operand))
            return unchangeable(*local);
    }
    const auto [root, part] = root_of(place);
    const Local* local = local_named_by(*root);
    if (!local)
        return {};
    const Access access = effective_access(*local);
    const bool allowed = !part ? access == Access::Mutable || access == Access::SharedMutable ||
                                     (local->access == Access::Later && !lends)
                               : access != Access::Owner && access != Access::Shared && access != Access::SharedMutable;
    const bool owned_through_unique = access == Access::Owner && part && changed_through_unique(place, false);
    return allowed || owned_through_unique ? Outcome<void>() : unchangeable(*local);
}

// Whether a call of a method of the library's changes its receiver, whatever kind of value that is. `take()`,
// `swap(&other)`, `replace(x)` and `set(x)` change an `Option`, a set or a list but take `&self` of a `Cell` or
// `RefCell`: they change the receiver only where the compiler knows that it is no cell. A method that a type of the
// program's declares with `&self` changes nothing.
bool Compiler::changes_as_library(const Expr::MethodCall& call, const Holding& receiver) const {
    if (unchanging_methods.contains(call.method))
        return false;
    const size_t count = call.args.size();
    const bool of_cells = (call.method == "take" && count == 0) || (call.method == "swap" && count == 1) ||
                          (call.method == "replace" && count == 1) || (call.method == "set" && count == 1);
    if (of_cells)
        return !may_be_cell(receiver);
    // A list turns round in place, where a number's rotations give a new number; a set's `take(&x)` takes an
    // element out, where an iterator's `take(n)` is an adapter.
    if (call.method == "rotate_left" || call.method == "rotate_right" || (call.method == "take" && count == 1))
        return receiver.holder == Holding::Holder::List;
    return std::ranges::contains(CHANGING_METHODS, call.method);
}

// A method of the program's own type changes its receiver when it takes `&mut self`; where the type is not known,
// a method of the library's that changes every kind of value that has it, and that no type of the program's declares
// otherwise, does.
Outcome<void> Compiler::check_receiver(const Expr::MethodCall& call) const {
    const auto [root, part] = root_of(*call.receiver);
    const Local* local = local_named_by(*root);
    if (!local)
        return {};
    const Access access = effective_access(*local);
    if ((access != Access::Owner && access != Access::Shared && access != Access::SharedMutable) ||
        (access == Access::Owner && part && changed_through_unique(*call.receiver, true)))
        return {};

    bool changes = false;
    const Holding& held = local->holds.kind == Holding::Kind::Owned ? local->holds : Holding{};
    const std::string record =
        !local->record.empty() || held.holder != Holding::Holder::Record ? local->record : std::string(held.record);
    const auto method = record.empty() || part ? own_methods.end() : own_methods.find(record + "::" + call.method);
    // A trait's method for an `Option` or a `Result` that the type's own method of the name comes before.
    const bool choice_own = method != own_methods.end() && (record == "Option" || record == "Result") &&
                            choice_finds_own(record, call.method, method->second);
    if (!record.empty() && !part && !choice_own) {
        changes = method != own_methods.end() && method->second == parser::Func::SelfParam::MutRef;
    } else {
        changes = changes_as_library(call, holding_before_compiling(*call.receiver));
    }
    return changes ? unchangeable(*local) : Outcome<void>();
}

// The `Rc` or `Arc` that a place's field, element or `*` is reached through, on the way down to its root.
const BehindShared* Compiler::shared_holder_of(const Expr& place) const {
    for (const Expr* each = &place;;) {
        const auto* unary = each->as<Expr::Unary>();
        const Expr* base = unary && unary->op == "*" ? &*unary->operand : base_of(*each);
        if (!base)
            return nullptr;
        // Inference does not tell a reference from what it refers to: a `*` reaches through the holder only where
        // what it is applied to is the holder itself (`*r` of a `&mut Rc<T>` is the `Rc`).
        const bool itself = !unary || holding_before_compiling(*base).kind == Holding::Kind::Owned;
        if (const auto found = inferred_behind_shared.find(base); found != inferred_behind_shared.end() && itself)
            return &found->second;
        each = base;
    }
}

// A method that takes its receiver as `&mut` is refused on what an `Rc` or an `Arc` holds, whoever gives it: the
// library (`push`), the program's own type, or a trait of the program's for a library type; and so is a cell's
// `get_mut` there.
Outcome<void> Compiler::check_shared_receiver(const Expr::MethodCall& call) const {
    const auto itself = inferred_behind_shared.find(&*call.receiver);
    const BehindShared* shared =
        itself != inferred_behind_shared.end() ? &itself->second : shared_holder_of(*call.receiver);
    if (!shared)
        return {};
    TRY(check_receiver(call)); // a binding that lends no `&mut` says so first
    const auto takes = [&](std::string_view type) {
        const auto method = own_methods.find(base::format("{}::{}", type, call.method));
        return method == own_methods.end() ? std::nullopt : std::optional(method->second);
    };
    using enum parser::Func::SelfParam;
    bool changes = shared->reached.empty();
    if (const auto own = takes(shared->reached); !changes && own)
        changes = *own == MutRef;
    else if (!changes && library_impl_methods.contains(call.method))
        changes =
            std::ranges::any_of(library_impl_kinds, [&](const auto& each) { return takes(each.first) == MutRef; });
    else if (!changes) {
        Holding held = holding_before_compiling(*call.receiver);
        while (held.kind == Holding::Kind::Owned && held.holder == Holding::Holder::None && held.inner)
            held = Holding(*held.inner);
        changes = changes_as_library(call, held);
    }
    if (!changes)
        return {};
    return error(base::format("'{}' bir {} içindeki veriyi değiştirir: {} yalnız & başvurusu verir, ki rustc bunu "
                              "derlemez (E0596)",
                              call.method, shared->holder, shared->holder));
}

// Whether a change reaches its place through a `&`: one that a call's result, an element or a field on the way down
// to the root holds (or a `&mut` to one), from the place itself where `itself`. A binding at the root answers for
// itself by its access. It names the call at the root or the binding.
std::optional<std::string> Compiler::shared_on_the_way(const Expr& place, bool itself, bool compiled) const {
    const auto [root, part] = root_of(place);
    const Local* local = local_named_by(*root);
    const auto* made = root->as<Expr::MethodCall>();
    if (!local && !made)
        return std::nullopt;
    for (const Expr* each = itself ? &place : base_of(place); each && !(local && each == root); each = base_of(*each)) {
        Holding holding = compiled ? holding_of(*each) : holding_before_compiling(*each);
        while (holding.kind == Holding::Kind::Unique && holding.inner)
            holding = Holding(*holding.inner);
        if (holding.kind == Holding::Kind::Shared)
            return made ? base::format("'{}' çağrısının değeri", made->method)
                        : base::format("'{}' içindeki değer", local->name);
        if (each == root)
            break;
    }
    return std::nullopt;
}

// A change through a `&` that the receiver is reached by: a call's result changed where it stands, or an element or
// a field that holds a `&`. A value of its own may change, or one reached through `&mut`s.
Outcome<void> Compiler::check_call_result(const Expr::MethodCall& call) const {
    const auto through = shared_on_the_way(*call.receiver, true, true);
    if (through && changes_as_library(call, holding_of(*call.receiver)))
        return error(base::format("{} bir & başvurusu: onunla değiştirilemez", *through));
    return {};
}

// The pattern did not match, so the block must not see its names.
Outcome<void> Compiler::let_else(const parser::Block& else_block, size_t earlier_locals) {
    const std::vector<Local> unbound(fn_state.scopes.back().begin() + earlier_locals, fn_state.scopes.back().end());
    fn_state.scopes.back().resize(earlier_locals);
    TRY(block(else_block));
    fn_state.scopes.back().append_range(unbound);

    emit(Op::Pop);
    emit(Op::Panic, str_const("let-else bloğu çıkmadı"));
    return {};
}

Outcome<void> Compiler::node(const Expr::Block& expr) {
    return block(expr.block);
}

Outcome<void> Compiler::else_branch(const Jumps& failures, const parser::Box<Expr>& branch) {
    const uint32_t done = leave_branch();
    land(failures);
    if (branch)
        TRY(temporary_scope([&] { return expr(*branch); }));
    else
        emit(Op::Unit);
    land({done});
    return {};
}

bool Compiler::block_has_value(const parser::Block& block) {
    return block.tail && has_value(*block.tail);
}

bool Compiler::has_value(const Expr& expr) {
    if (expr.is<Expr::Int, Expr::Float, Expr::Str, Expr::Char, Expr::Bool, Expr::Tuple, Expr::Array, Expr::Repeat,
                Expr::StructLit, Expr::Binary, Expr::Range, Expr::Cast, Expr::Closure>())
        return true;
    if (const auto* macro = expr.as<Expr::Macro>())
        return macro->name == "vec" || macro->name == "format";
    if (const auto* branch = expr.as<Expr::If>())
        return block_has_value(branch->then_block) || (branch->else_branch && has_value(*branch->else_branch));
    if (const auto* branch = expr.as<Expr::IfLet>())
        return block_has_value(branch->then_block) || (branch->else_branch && has_value(*branch->else_branch));
    if (const auto* choice = expr.as<Expr::Match>())
        return std::ranges::any_of(choice->arms, [](const Expr::Arm& arm) { return has_value(arm.body); });
    if (const auto* inner = expr.as<Expr::Block>())
        return block_has_value(inner->block);
    return false;
}

Outcome<void> Compiler::node(const Expr::If& branch) {
    if (!branch.else_branch && block_has_value(branch.then_block))
        return error("else'i olmayan if bir değer veremez");
    TRY(temporary_scope([&] { return expr(*branch.cond); }));
    const uint32_t otherwise = emit(Op::JumpIfNot);
    TRY(temporary_scope([&] { return block(branch.then_block); }));
    return else_branch({otherwise}, branch.else_branch);
}

Outcome<void> Compiler::node(const Expr::IfLet& branch) {
    if (!branch.else_branch && block_has_value(branch.then_block))
        return error("else'i olmayan if bir değer veremez");
    open_scope();
    TRY(scrutinee(*branch.scrutinee, binds_whole(*branch.pat), lending(*branch.pat)));
    matched_source = {&*branch.scrutinee, false};
    const Jumps failures =
        TRY(pattern(*branch.pat, store_temporary(), yields_borrows(*branch.scrutinee), holding_of(*branch.scrutinee)));
    note_changed_through_pattern(*branch.pat, *branch.scrutinee, 0);
    TRY(temporary_scope([&] { return block(branch.then_block); }));
    release_scope();
    close_scope();
    return else_branch(failures, branch.else_branch);
}

Outcome<void> Compiler::node(const Expr::Match& match) {
    TRY(check_exhaustive(match));
    Lending lent = Lending::Nothing;
    for (const Expr::Arm& arm : match.arms)
        lent = std::max(lent, lending(arm.pat));
    TRY(scrutinee(*match.scrutinee,
                  std::ranges::any_of(match.arms, [&](const Expr::Arm& arm) { return binds_whole(arm.pat); }), lent));
    const uint32_t slot = store_temporary();
    const Holding matched = holding_of(*match.scrutinee);

    Jumps done;
    for (const Expr::Arm& arm : match.arms) {
        open_scope();
        matched_source = {&*match.scrutinee, false};
        Jumps failures = TRY(pattern(arm.pat, slot, yields_borrows(*match.scrutinee), matched));
        note_changed_through_pattern(arm.pat, *match.scrutinee, 0);
        if (arm.guard) {
            TRY(temporary_scope([&] { return expr(*arm.guard); }));
            failures.push_back(emit(Op::JumpIfNot));
        }
        if (!arm.body.is<Expr::Block>())
            TRY(check_unbraced_borrow(arm.body));
        TRY(temporary_scope([&] { return expr(arm.body); }));
        note_value_holding(arm.body);
        release_scope();
        done.push_back(leave_branch());
        land(failures);
        close_scope();
    }

    emit(Op::Panic, str_const("match hiçbir kolla eşleşmedi"));
    land(done);
    ++fn_state.stack_depth;
    return {};
}

// Returns the slot of the loop's value.
uint32_t Compiler::push_loop(const parser::Label& label) {
    emit(Op::Unit);
    Loop& loop = fn_state.loops.emplace_back(label, store_temporary(), fn_state.stack_depth);
    loop.first_slot = fn_state.next_slot;
    return loop.slot;
}

Outcome<void> Compiler::loop_body(const parser::Block& body) {
    TRY(block(body));
    emit(Op::Pop);
    return {};
}

// A pass of the body ends its temporaries, and so does every way out of the loop.
void Compiler::finish_loop(uint32_t start) {
    const uint32_t first_slot = fn_state.loops.back().first_slot;
    release_from(first_slot);
    emit(Op::Jump, start);
    land(fn_state.loops.back().breaks);
    release_from(first_slot, true);
    patch(fn_state.loops.back().continues, start);
    fn_state.loops.pop_back();
}

Outcome<void> Compiler::node(const Expr::Loop& loop) {
    const uint32_t result = push_loop(loop.label);
    const uint32_t start = here();
    TRY(loop_body(loop.body));
    finish_loop(start);
    emit(Op::Load, result);
    return {};
}

Outcome<void> Compiler::node(const Expr::While& loop) {
    push_loop(loop.label);
    const uint32_t start = here();
    TRY(temporary_scope([&] { return expr(*loop.cond); }));
    fn_state.loops.back().breaks.push_back(emit(Op::JumpIfNot));
    TRY(loop_body(loop.body));
    finish_loop(start);
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::node(const Expr::WhileLet& loop) {
    push_loop(loop.label);
    const uint32_t start = here();
    open_scope();
    TRY(scrutinee(*loop.scrutinee, binds_whole(*loop.pat), lending(*loop.pat)));
    matched_source = {&*loop.scrutinee, false};
    const Jumps failures =
        TRY(pattern(*loop.pat, store_temporary(), yields_borrows(*loop.scrutinee), holding_of(*loop.scrutinee)));
    note_changed_through_pattern(*loop.pat, *loop.scrutinee, 0);
    fn_state.loops.back().breaks.append_range(failures);
    TRY(loop_body(loop.body));
    close_scope();
    finish_loop(start);
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::node(const Expr::For& loop) {
    // A pattern's locals get no type of their own: an integer in it has the type of its range's ends.
    const parser::Type* element = inferred_type(*loop.pat);
    if (element && with_collect_hint::reaches(*loop.iter, *element))
        TRY(hinted(*loop.iter, *element, [&](const Expr& made) -> Outcome<void> {
            TRY(expr(made));
            carry_value_holdings(*loop.iter, made);
            return {};
        }));
    else
        TRY(expr(*loop.iter));
    emit(Op::IterStart);
    const uint32_t iterator = store_temporary();

    push_loop(loop.label);
    const uint32_t start = emit(Op::Load, iterator, code::SHARE);
    fn_state.loops.back().breaks.push_back(emit(Op::IterNext));
    open_scope();
    matched_source = {&*loop.iter, true};
    if (!TRY(pattern(*loop.pat, store_temporary(), yields_borrows(*loop.iter),
                     items_of(own_walk(holding_of(*loop.iter)))))
             .empty())
        return error("for deseni her öğeyle eşleşmeli");
    note_changed_through_pattern(*loop.pat, *loop.iter, 0);
    TRY(loop_body(loop.body));
    close_scope();
    finish_loop(start);
    emit(Op::Unit);
    return {};
}

Outcome<size_t> Compiler::find_loop(const parser::Label& label, std::string_view keyword) const {
    if (fn_state.loops.empty())
        return error(base::format("döngü dışında {}", keyword));

    for (size_t index = fn_state.loops.size(); index-- > 0;) {
        if (!label || fn_state.loops[index].label == label)
            return index;
    }
    return error(base::format("bilinmeyen etiket '{}", *label));
}

// In `sum += match x { None => continue, ... }` the old sum waits on the stack, and must not be left there. What
// the pass of the body holds ends too; where `break` lands, the loop lets go of it.
uint32_t Compiler::jump_out_to(const Loop& loop, bool again) {
    const uint32_t depth = fn_state.stack_depth;
    while (fn_state.stack_depth > loop.stack_depth)
        emit(Op::Pop);
    if (again)
        release_from(loop.first_slot, true);
    const uint32_t jump = emit(Op::Jump);

    fn_state.stack_depth = depth;
    emit(Op::Unit); // never reached, but every expression has a value
    return jump;
}

Outcome<void> Compiler::node(const Expr::Break& leave) {
    const size_t index = TRY(find_loop(leave.label, "break"));
    if (leave.value) {
        TRY(expr(*leave.value));
        note_value_holding(*leave.value);
        emit(Op::Store, fn_state.loops[index].slot);
    }
    TRY(write_back_leaving(index));

    Loop& loop = fn_state.loops[index];
    loop.breaks.push_back(jump_out_to(loop, false));
    return {};
}

Outcome<void> Compiler::node(const Expr::Continue& again) {
    const size_t index = TRY(find_loop(again.label, "continue"));
    TRY(write_back_leaving(index));
    Loop& loop = fn_state.loops[index];
    loop.continues.push_back(jump_out_to(loop, true));
    return {};
}

Outcome<void> Compiler::node(const Expr::Return& leave) {
    if (leave.value && fn_state.body)
        TRY(check_returned_borrow(*leave.value));
    if (leave.value)
        TRY(result(*leave.value));
    else
        emit(Op::Unit);
    TRY(write_back_leaving(std::nullopt));
    emit(Op::Return);
    emit(Op::Unit);
    return {};
}

Outcome<void> Compiler::result(const Expr& value) {
    return typed(value, fn_state.returns);
}

void Compiler::release_from(uint32_t first, bool bound_too) {
    if (!releases)
        return;
    for (uint32_t slot = first; slot < fn_state.next_slot; ++slot) {
        const auto bound = [slot](const std::vector<Local>& scope) {
            return std::ranges::contains(scope, slot, &Local::slot);
        };
        if (bound_too || !std::ranges::any_of(fn_state.scopes, bound)) {
            emit(Op::Unit);
            emit(Op::Store, slot);
        }
    }
    emit(Op::Release);
}

// The bindings of the innermost scope, whose end is here.
void Compiler::release_scope() {
    if (!releases)
        return;
    for (const Local& local : fn_state.scopes.back()) {
        emit(Op::Unit);
        emit(Op::Store, local.slot);
    }
}

Outcome<void> Compiler::temporary_scope(base::FunctionRef<Outcome<void>()> compile) {
    const uint32_t first = fn_state.next_slot;
    TRY(compile());
    release_from(first);
    return {};
}

// A guard made as a temporary lives to the end of the statement, or of the condition or branch, that made it, as
// Rust's does: `c.borrow().len() + c.borrow_mut().len()` holds both at once. One made as an argument is moved into
// the call, and lives as long as the callee keeps it.
void Compiler::keep_guard(const Expr::MethodCall& call) {
    if (!releases || (call.method != "borrow" && call.method != "borrow_mut"))
        return;
    if (is_moved_argument(&call)) {
        emit(Op::CallBuiltin, str_const(code::HAND_OVER), 1);
        return;
    }
    emit(Op::Dup);
    const uint32_t slot = store_temporary();
    if (&call == fn_state.extended_guard)
        fn_state.scopes.back().emplace_back("#guard", slot, false);
}

// Whether the node is one of the arguments that the call being compiled takes by value, where the registers of the
// caller that the argument passes through would keep a guard until the call returns: it goes through
// `code::HAND_OVER`, so that the callee's is the guard that ends the borrow.
bool Compiler::is_moved_argument(const void* node) const {
    return std::ranges::any_of(fn_state.moved_arguments, [&](const Expr& argument) {
        return std::visit([&](const auto& payload) { return static_cast<const void*>(&payload) == node; },
                          argument.form);
    });
}

void Compiler::hand_over_guard(const Expr::Path& path, const Local& local) {
    if (local.guard && is_moved_argument(&path))
        emit(Op::CallBuiltin, str_const(code::HAND_OVER), 1);
}

namespace {

bool is_guard_type(const parser::Type* type) {
    return type && (type->name() == "Ref" || type->name() == "RefMut");
}

} // namespace

// Whether a binding is given a guard: one that `borrow` or `borrow_mut` makes, that a function of the program returns,
// that another such binding hands on, or that the `let` declares.
bool Compiler::makes_guard(const Expr* value, const parser::Type* declared) const {
    if (!releases || (!value && !declared))
        return false;
    if (declared)
        return is_guard_type(declared);
    if (const auto* call = value->as<Expr::MethodCall>())
        return call->method == "borrow" || call->method == "borrow_mut";
    if (const auto* call = value->as<Expr::Call>()) {
        const auto* callee = call->callee->as<Expr::Path>();
        const auto function = callee ? find_function(segs(resolve_self(callee->segments))) : std::nullopt;
        const auto result = function ? result_types.find(*function) : result_types.end();
        return result != result_types.end() && is_guard_type(result->second);
    }
    const Local* local = local_named_by(*value);
    return local && local->guard;
}

// `let r = &c.borrow()[0];` keeps the guard that the place is read through as long as `r`, as Rust extends the
// temporary that a `let` borrows: the call whose guard is kept so, if there is one.
const Expr::MethodCall* Compiler::extended_guard(const Expr& value) {
    const auto* borrowed = value.as<Expr::Unary>();
    if (!releases || !borrowed || !borrowed->op.starts_with('&'))
        return nullptr;
    for (const Expr* place = &*borrowed->operand;;) {
        if (const auto* field = place->as<Expr::Field>())
            place = &*field->base;
        else if (const auto* element = place->as<Expr::Index>())
            place = &*element->base;
        else if (const auto* inner = place->as<Expr::Unary>(); inner && inner->op == "*")
            place = &*inner->operand;
        else if (const auto* call = place->as<Expr::MethodCall>(); call && makes_guard(place, nullptr))
            return call;
        else
            return nullptr;
    }
}

// A guard that a binding hands on by value (to a call, a struct, a tuple or list, another binding) leaves it, so that
// the borrow ends with what now holds it.
void Compiler::move_guards(std::span<const Expr> values) {
    for (const Expr& value : values) {
        if (const Local* local = local_named_by(value); local && local->guard) {
            emit(Op::Unit);
            emit(Op::Store, local->slot);
        }
    }
}

// `drop(x)` ends what the binding holds, there and then.
void Compiler::release_dropped(const Segments& path, std::span<const Expr> arguments) {
    const std::string key = segs(path);
    const Local* local = arguments.size() == 1 ? local_named_by(arguments[0]) : nullptr;
    if (!releases || !local || find_function(key) || (key != "drop" && key != "mem::drop" && key != "std::mem::drop"))
        return;
    emit(Op::Unit);
    emit(Op::Store, local->slot);
}

bool changes_receiver(std::string_view method) {
    return std::ranges::contains(CHANGING_METHODS, method);
}

} // namespace kovra::zyl::compiler
