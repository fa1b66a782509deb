// Whether a binding holds a value of its own, a `&` or a `&mut`, which decides what rustc lets change through it. The
// answer follows the value's type, so it is worked out from what makes the value: a declared type, a literal, a call
// whose result the library or a declaration tells, and the patterns and closures' parameters that take such values
// apart, by Rust's default binding modes. Where the compiler cannot see the type, what the value holds is not known
// and nothing is refused, so that no program that rustc builds is.
#include <algorithm>

#include "base/number.h"
#include "base/scope.h"
#include "base/try.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/compiler/holding_forms.h"
#include "user/src/zyl/compiler/names.h"

namespace kovra::zyl::compiler {

using namespace holding_forms;

bool Holding::operator==(const Holding& other) const {
    return kind == other.kind && holder == other.holder && parts == other.parts && closure == other.closure &&
           parameter == other.parameter && record == other.record && arguments == other.arguments &&
           (inner && other.inner ? *inner == *other.inner : !inner && !other.inner);
}

namespace {

// Whether a value is never made, its path ending before (`return`, `break`, `continue`, a panic).
bool diverges(const parser::Block& block);

bool diverges(const Expr& value) {
    if (value.is<Expr::Return, Expr::Break, Expr::Continue>())
        return true;
    if (const auto* macro = value.as<Expr::Macro>())
        return std::ranges::contains(std::array<std::string_view, 4>{"panic", "unreachable", "todo", "unimplemented"},
                                     macro->name);
    const auto* inner = value.as<Expr::Block>();
    return inner && diverges(inner->block);
}

bool diverges(const parser::Block& block) {
    if (block.tail)
        return diverges(*block.tail);
    const auto* last = block.stmts.empty() ? nullptr : block.stmts.back().as<parser::Stmt::Expr>();
    return last && diverges(last->expr);
}

} // namespace

// A reference to a collection hands out references to its elements (a `&mut` to an iterator, its items), and a
// collection, an option or an iterator of its own its own items.
Holding items_of(const Holding& iterable) {
    if (is_reference(iterable)) {
        const Holding of = inner(iterable);
        if (iterable.kind == Kind::Unique && of.holder == Holder::Iterator)
            return inner(of);
        return reference(iterable.kind, of.holder == Holder::None ? Holding{} : inner(of));
    }
    if (iterable.kind == Kind::Owned && iterable.holder != Holder::None && iterable.holder != Holder::Closure)
        return inner(iterable);
    return {};
}

Holding Compiler::holding_of_type(const parser::Type& type, const ByName<Holding>* generics) const {
    if (const auto* ref = type.as<parser::Type::Ref>())
        return reference(ref->mutable_ ? Kind::Unique : Kind::Shared, holding_of_type(*ref->inner, generics));
    if (const auto* parts = type.as<parser::Type::Tuple>()) {
        std::vector<Holding> holdings;
        for (const parser::Type& part : parts->elems)
            holdings.push_back(holding_of_type(part, generics));
        return tuple(std::move(holdings));
    }
    if (const auto* slice = type.as<parser::Type::Slice>())
        return owned(Holder::List, holding_of_type(*slice->elem, generics));
    const auto* path = type.as<parser::Type::Path>();
    if (!path)
        return {};
    const std::string& name = path->name;
    if (const auto stands = generics ? generics->find(name) : ByName<Holding>::const_iterator();
        generics && stands != generics->end() && path->args.empty())
        return stands->second;
    const auto argument = [&](size_t at) {
        return at < path->args.size() ? holding_of_type(path->args[at], generics) : Holding{};
    };
    if (name == "Vec" || name == "VecDeque" || name == "HashSet" || name == "BTreeSet" || name == "BinaryHeap")
        return owned(Holder::List, argument(0));
    if (name == "HashMap" || name == "BTreeMap")
        return owned(Holder::Map, tuple({argument(0), argument(1)}));
    if (name == "Option")
        return owned(Holder::Option, argument(0));
    if (name == "Result")
        return owned(Holder::Result, argument(0));
    if (name == "Box")
        return owned(Holder::None, argument(0));
    if (const auto known = known_access(type); known && known->first == Access::Owner)
        return owned();
    return {};
}

Holding Compiler::holding_of_let(const parser::Type* type, const Expr* value) const {
    // What a declared type leaves to inference (`Vec<_>`) the value tells, where it agrees with the rest.
    const auto fill_in = [](this const auto& fill_in, const Holding& declared, const Holding& made) -> Holding {
        if (declared.kind == Kind::Unknown)
            return made;
        if (made.kind != declared.kind || made.holder != declared.holder)
            return declared;
        Holding filled = declared;
        if (declared.inner && made.inner)
            filled.inner = std::make_shared<const Holding>(fill_in(*declared.inner, *made.inner));
        for (size_t part = 0; part < filled.parts.size() && filled.parts.size() == made.parts.size(); ++part)
            filled.parts[part] = fill_in(declared.parts[part], made.parts[part]);
        return filled;
    };
    const Holding made = value ? holding_of(*value) : Holding{};
    return type ? fill_in(holding_of_type(*type), made) : made;
}

Holding Compiler::holding_of(const Expr& value) const {
    if (const auto* unary = value.as<Expr::Unary>()) {
        if (unary->op == "&" || unary->op == "&mut")
            return reference(unary->op == "&" ? Kind::Shared : Kind::Unique, holding_of(*unary->operand));
        if (unary->op == "*") {
            const Holding referred = holding_of(*unary->operand);
            return is_reference(referred) || referred.holder == Holder::None ? inner(referred) : Holding{};
        }
        return owned();
    }
    if (const auto* path = value.as<Expr::Path>()) {
        if (const Local* local = local_named_by(value))
            return local->holds;
        if (path->segments.size() == 1 && path->segments[0] == "None")
            return owned(Holder::Option);
        return {};
    }
    if (value.is<Expr::Range>())
        return iterator(owned());
    // A closure gives what its body holds, which may be what each call gives its parameters.
    if (const auto* closure = value.as<Expr::Closure>()) {
        const auto body = before_compiling ? value_holdings.end() : value_holdings.find(&*closure->body);
        Holding made = owned(Holder::Closure, closure->ret                   ? holding_of_type(*closure->ret)
                                              : body != value_holdings.end() ? body->second
                                                                             : Holding{});
        made.closure = closure;
        return made;
    }
    if (const auto* parts = value.as<Expr::Tuple>()) {
        std::vector<Holding> holdings;
        for (const Expr& part : parts->elems)
            holdings.push_back(holding_of(part));
        return tuple(std::move(holdings));
    }
    const auto elements = [&](std::span<const Expr> list) {
        if (list.empty())
            return owned(Holder::List);
        Holding each = holding_of(list.front());
        for (const Expr& other : list.subspan(1))
            each = join(each, holding_of(other));
        return owned(Holder::List, each);
    };
    if (const auto* array = value.as<Expr::Array>())
        return elements(array->elems);
    if (const auto* repeat = value.as<Expr::Repeat>())
        return owned(Holder::List, holding_of(*repeat->value));
    if (const auto* macro = value.as<Expr::Macro>(); macro && macro->name == "vec") {
        if (const auto* repeat = macro->repeats ? macro->args.front().as<Expr::Repeat>() : nullptr)
            return owned(Holder::List, holding_of(*repeat->value));
        if (!macro->repeats)
            return elements(macro->args);
    }
    if (const auto* call = value.as<Expr::Call>()) {
        // A closure held in a binding gives what its body holds, of what this call gives its parameters.
        if (const Local* closure = local_named_by(*call->callee); closure && closure->holds.holder == Holder::Closure) {
            std::vector<Holding> given;
            for (const Expr& argument : call->args)
                given.push_back(holding_of(argument));
            return result_of_callable(*call->callee, given);
        }
        const auto* callee = call->callee->as<Expr::Path>();
        const Segments path = callee ? resolve_self(callee->segments) : Segments{};
        const std::string made = segs(path);
        if ((made == "Some" || made == "Ok") && call->args.size() == 1 && !fns.contains(made))
            return owned(made == "Some" ? Holder::Option : Holder::Result, holding_of(call->args.front()));
        if (made == "Err" && call->args.size() == 1 && !fns.contains(made))
            return owned(Holder::Result);
        if (made == "Vec::new" || made == "Vec::with_capacity" || made == "VecDeque::new" || made == "HashSet::new" ||
            made == "BTreeSet::new")
            return owned(Holder::List);
        if (made == "HashMap::new" || made == "BTreeMap::new")
            return owned(Holder::Map);
        if (made == "Box::new" && call->args.size() == 1)
            return owned(Holder::None, holding_of(call->args.front()));
        // What a place held, which `mem::take` and `mem::replace` hand out.
        if ((made == "mem::take" || made == "mem::replace") && !call->args.empty() && !fns.contains(made)) {
            const Holding place = holding_of(call->args.front());
            if (place.kind == Kind::Unique)
                return inner(place);
        }
        if (made == "VecDeque::from" && call->args.size() == 1)
            return owned(Holder::List, element(holding_of(call->args.front())));
        if (const auto function = fns.find(made); function != fns.end()) {
            const auto result = result_types.find(function->second);
            if (result != result_types.end() && generic_parameters.contains(function->second))
                return generic_result(function->second, call->args, callee->turbofish);
            if (result != result_types.end())
                return holding_of_type(*result->second);
        }
        // A tuple struct's or a variant's constructor.
        const StructInfo* record = path.empty() ? nullptr : find_struct(path);
        const auto variant = record || path.empty() ? std::nullopt : std::optional(resolve_variant(path));
        const std::vector<parser::Type>* declared = record && record->is_tuple        ? record->field_types
                                                    : variant && variant->has_value() ? (*variant)->field_types
                                                                                      : nullptr;
        if (declared && declared->size() == call->args.size()) {
            std::vector<std::pair<const parser::Type*, const Expr*>> fields;
            for (size_t at = 0; at < call->args.size(); ++at)
                fields.emplace_back(&(*declared)[at], &call->args[at]);
            const std::string_view type = record ? path.back() : program.types[(*variant)->type].name;
            if (Holding held = generic_value(type, fields, nullptr); held.kind != Kind::Unknown)
                return held;
        }
    }
    // A block, a branch or an arm gives what its value held where it was made; where they disagree, nothing is known.
    // One that never ends with a value (`return`, `break`, a panic) leaves the others to tell it.
    const auto noted = [&](const Expr& made) -> std::optional<Holding> {
        if (diverges(made))
            return std::nullopt;
        const auto found = before_compiling ? value_holdings.end() : value_holdings.find(&made);
        return found == value_holdings.end() ? Holding{} : found->second;
    };
    const auto joined = [](std::span<const std::optional<Holding>> values) {
        std::optional<Holding> all;
        for (const std::optional<Holding>& each : values) {
            if (each)
                all = all ? join(*all, *each) : *each;
        }
        return all.value_or(Holding{});
    };
    const auto block_value = [&](const parser::Block& block) -> std::optional<Holding> {
        if (diverges(block))
            return std::nullopt;
        return block.tail ? noted(*block.tail) : owned();
    };
    const auto branches = [&](const parser::Block& then, const Expr& otherwise) {
        return joined(
            std::array{block_value(then), diverges(otherwise) ? std::nullopt : std::optional(holding_of(otherwise))});
    };
    if (const auto* inner = value.as<Expr::Block>())
        return block_value(inner->block).value_or(Holding{});
    if (const auto* branch = value.as<Expr::If>(); branch && branch->else_branch)
        return branches(branch->then_block, *branch->else_branch);
    if (const auto* branch = value.as<Expr::IfLet>(); branch && branch->else_branch)
        return branches(branch->then_block, *branch->else_branch);
    if (const auto* choice = value.as<Expr::Match>()) {
        std::vector<std::optional<Holding>> arms;
        for (const Expr::Arm& arm : choice->arms)
            arms.push_back(noted(arm.body));
        return joined(arms);
    }
    if (const auto* literal = value.as<Expr::StructLit>()) {
        const std::string record = resolve_self(literal->path).back();
        std::vector<std::pair<const parser::Type*, const Expr*>> fields;
        for (const Expr::NamedField& field : literal->fields)
            fields.emplace_back(declared_field(record, field.name), &field.value);
        const Expr* base = literal->base ? &*literal->base : nullptr;
        if (Holding made = generic_value(record, fields, base); made.kind != Kind::Unknown)
            return made;
    }
    if (const auto* field = value.as<Expr::Field>()) {
        const Holding base = target(holding_of(*field->base));
        if (const auto at = base::parse<size_t>(field->name); at && (*at < base.parts.size() || base.record.empty()))
            return *at < base.parts.size() ? base.parts[*at] : Holding{};
        if (const auto* declared = base.arguments.empty() ? nullptr : declared_field(base.record, field->name)) {
            const ByName<Holding> stands = standing(base);
            return holding_of_type(*declared, &stands);
        }
        if (const parser::Type* declared = field_type(field->name))
            return holding_of_type(*declared);
        return {};
    }
    if (const auto* index = value.as<Expr::Index>(); index && !index->index->is<Expr::Range>())
        return element(target(holding_of(*index->base)));
    if (const auto* call = value.as<Expr::MethodCall>()) {
        if (Holding made = holding_of_call(*call); made.kind != Kind::Unknown)
            return made;
    }
    const Access access = access_of_value(value).first;
    return access == Access::Owner ? owned() : access == Access::Shared ? reference(Kind::Shared, {}) : Holding{};
}

// A field of a parameter's type holds what the parameter does, and so do the elements of a collection of it; one made
// from another value of its type has the parameters of that one's, which its own fields join.
Holding Compiler::generic_value(std::string_view record,
                                std::span<const std::pair<const parser::Type*, const Expr*>> fields,
                                const Expr* base) const {
    const auto generics = type_parameters.find(record);
    if (generics == type_parameters.end() || generics->second.empty())
        return {};
    ByName<Holding> stands;
    const auto bind = [&](this const auto& bind, const parser::Type& type, const Holding& given) -> void {
        const auto* named = type.as<parser::Type::Path>();
        if (!named || given.kind == Kind::Unknown || named->callable)
            return;
        if (const auto standing = stands.find(named->name); standing != stands.end() && named->args.empty())
            standing->second = standing->second.kind == Kind::Unknown ? given : join(standing->second, given);
        else if (named->args.size() == 1 && given.kind == Kind::Owned && given.holder != Holder::None &&
                 given.holder == holding_of_type(type).holder)
            bind(named->args.front(), inner(given));
    };
    const Holding from = base ? target(holding_of(*base)) : Holding{};
    for (size_t at = 0; at < generics->second.size(); ++at)
        stands[generics->second[at]] =
            from.record == generics->first && at < from.arguments.size() ? from.arguments[at] : Holding{};
    for (const auto& [declared, value] : fields) {
        if (declared)
            bind(*declared, holding_of(*value));
    }
    Holding made = owned();
    made.record = generics->first;
    for (const std::string& each : generics->second)
        made.arguments.push_back(stands[each]);
    return made;
}

ByName<Holding> Compiler::standing(const Holding& value) const {
    ByName<Holding> stands;
    const auto generics = type_parameters.find(value.record);
    for (size_t at = 0; generics != type_parameters.end() && at < generics->second.size(); ++at)
        stands[generics->second[at]] = at < value.arguments.size() ? value.arguments[at] : Holding{};
    return stands;
}

const parser::Type* Compiler::declared_field(std::string_view record, std::string_view name) const {
    const StructInfo* info = find_struct({std::string(record)});
    if (!info || !info->field_types)
        return nullptr;
    const auto at = std::ranges::find(info->fields, name);
    return at == info->fields.end() ? nullptr : &(*info->field_types)[at - info->fields.begin()];
}

Holding Compiler::generic_result(uint32_t function, std::span<const Expr> args, bool turbofish,
                                 const Holding* receiver) const {
    const auto result = result_types.find(function);
    const auto parameters = parameter_types.find(function);
    if (result == result_types.end() || parameters == parameter_types.end())
        return {};
    // Each type parameter stands for what the arguments of its type hold, where they agree; until one tells, nothing.
    ByName<Holding> stands;
    ByName<bool> told;
    const auto name = [&](const std::string& each) { stands[each] = {}, told[each] = false; };
    if (const auto own = generic_parameters.find(function); own != generic_parameters.end())
        std::ranges::for_each(own->second, name);
    if (const auto impl = generic_impls.find(function); impl != generic_impls.end()) {
        std::ranges::for_each(impl->second.generics, name);
        const auto* self_type = impl->second.self_type ? impl->second.self_type->as<parser::Type::Path>() : nullptr;
        for (size_t at = 0; receiver && self_type && at < self_type->args.size() && at < receiver->arguments.size() &&
                            receiver->record == self_type->name;
             ++at) {
            if (const auto standing = stands.find(self_type->args[at].name()); standing != stands.end())
                standing->second = receiver->arguments[at], told[standing->first] = true;
        }
    }
    const auto bind = [&](this const auto& bind, const parser::Type& type, const Holding& given) -> void {
        if (given.kind == Kind::Unknown)
            return;
        if (const auto* ref = type.as<parser::Type::Ref>()) {
            // A `&mut` is taken where a `&` is asked for; what it refers to is the same.
            if (given.kind == Kind::Unique || (given.kind == Kind::Shared && !ref->mutable_))
                bind(*ref->inner, inner(given));
            return;
        }
        if (const auto* parts = type.as<parser::Type::Tuple>()) {
            for (size_t at = 0; at < parts->elems.size() && parts->elems.size() == given.parts.size(); ++at)
                bind(parts->elems[at], given.parts[at]);
            return;
        }
        if (const auto* slice = type.as<parser::Type::Slice>()) {
            if (given.holder == Holder::List)
                bind(*slice->elem, inner(given));
            return;
        }
        const auto* path = type.as<parser::Type::Path>();
        if (!path || path->callable)
            return;
        if (const auto standing = stands.find(path->name); standing != stands.end() && path->args.empty()) {
            standing->second = told[path->name] ? join(standing->second, given) : given;
            told[path->name] = true;
            return;
        }
        if (path->args.size() == 1 && given.kind == Kind::Owned && given.holder != Holder::None &&
            given.holder == holding_of_type(type).holder)
            bind(path->args.front(), inner(given));
    };
    // A method's receiver is not among its arguments.
    std::span<const parser::Type* const> declared = parameters->second;
    if (!declared.empty() && !declared.front() && declared.size() == args.size() + 1)
        declared = declared.subspan(1);
    for (size_t at = 0; at < declared.size() && at < args.size(); ++at) {
        if (declared[at])
            bind(*declared[at], holding_of(args[at]));
    }
    // A result that is a type parameter of the function's own, where no parameter's type names any of them (not
    // even a closure's, whose bound may tell it), is made from nothing of its type (through `Default` or a trait's
    // constructor): a value of its own, unless a turbofish names it, which may name a reference.
    const auto mentions = [&](this const auto& mentions, const parser::Type& type) -> bool {
        if (const auto* ref = type.as<parser::Type::Ref>())
            return mentions(*ref->inner);
        if (const auto* slice = type.as<parser::Type::Slice>())
            return mentions(*slice->elem);
        if (const auto* parts = type.as<parser::Type::Tuple>())
            return std::ranges::any_of(parts->elems, mentions);
        const auto* path = type.as<parser::Type::Path>();
        return path && (stands.contains(path->name) || std::ranges::any_of(path->args, mentions));
    };
    const auto* whole = result->second->as<parser::Type::Path>();
    if (whole && whole->args.empty() && stands.contains(whole->name) && !turbofish &&
        !generic_impls.contains(function) &&
        std::ranges::none_of(declared, [&](const parser::Type* each) { return each && mentions(*each); }))
        return owned();
    return holding_of_type(*result->second, &stands);
}

void Compiler::note_value_holding(const Expr& value) {
    value_holdings[&value] = holding_of(value);
}

void Compiler::carry_value_holdings(const Expr& original, const Expr& copy) {
    if (&original == &copy)
        return;
    std::vector<const Expr*> originals;
    std::vector<const Expr*> copies;
    visit(original, [&](const Expr& each) { originals.push_back(&each); });
    visit(copy, [&](const Expr& each) { copies.push_back(&each); });
    // The copy is gone once it is compiled, and another node may later stand at its address.
    for (size_t at = 0; at < copies.size(); ++at) {
        const auto noted = value_holdings.find(copies[at]);
        if (noted == value_holdings.end())
            continue;
        if (originals.size() == copies.size())
            value_holdings[originals[at]] = noted->second;
        value_holdings.erase(noted);
    }
}

namespace {

// How the bindings below a point of a pattern take their values, as Rust's default binding modes go.
enum class Mode : uint8_t { Move, Ref, RefMut };

} // namespace

void Compiler::hold_bindings(const Pat& top, const Holding& value, size_t first_local) {
    ByName<Holding> found;
    const auto walk = [&](this const auto& walk, const Pat& pat, const Holding& given, Mode mode) -> void {
        // `&pat` takes the value out of a `&`, and matches what that refers to by value; anything else is not followed.
        Holding holding = given;
        for (uint8_t layer = 0; layer < pat.references; ++layer) {
            if (!is_reference(holding) || mode != Mode::Move) {
                holding = {};
                break;
            }
            holding = inner(holding);
        }
        const auto bind = [&](const std::string& name, Pat::Taken taken) {
            const Kind as = taken == Pat::Taken::Ref      ? Kind::Shared
                            : taken == Pat::Taken::RefMut ? Kind::Unique
                            : mode == Mode::Ref           ? Kind::Shared
                            : mode == Mode::RefMut        ? Kind::Unique
                                                          : Kind::Unknown;
            const Holding bound = as == Kind::Unknown ? holding : reference(as, holding);
            const auto [earlier, fresh] = found.emplace(name, bound);
            if (!fresh)
                earlier->second = join(earlier->second, bound);
        };
        if (const auto* binding = pat.as<Pat::Bind>()) {
            if (!consts.contains(binding->name))
                bind(binding->name, binding->taken);
            return;
        }
        if (const auto* whole = pat.as<Pat::At>()) {
            bind(whole->name, Pat::Taken::Value);
            walk(*whole->pat, holding, mode);
            return;
        }
        if (const auto* choice = pat.as<Pat::Or>()) {
            for (const Pat& alternative : choice->alts)
                walk(alternative, holding, mode);
            return;
        }
        if (!pat.is<Pat::Tuple, Pat::TupleStruct, Pat::Struct>())
            return;

        // A pattern that takes a reference apart binds references to the parts. Where it is not known whether the
        // value is a reference, neither is what the parts are, unless a `&` above has already decided it.
        Holding taken = holding;
        while (is_reference(taken)) {
            mode = taken.kind == Kind::Shared || mode == Mode::Ref ? Mode::Ref : Mode::RefMut;
            taken = inner(taken);
        }
        const bool blind = taken.kind == Kind::Unknown && mode != Mode::Ref;
        const auto part = [&](Holding known) { return blind ? Holding{} : known; };
        // A field of a value of a generic type holds what its type's parameters do in that value.
        const ByName<Holding> stands = standing(taken);
        const auto field_holding = [&](const parser::Type& declared) {
            return holding_of_type(declared, taken.arguments.empty() ? nullptr : &stands);
        };

        if (const auto* parts = pat.as<Pat::Tuple>()) {
            const size_t rest =
                std::ranges::find_if(parts->elems,
                                     [](const Pat& each) {
                                         return each.is<Pat::Rest>() ||
                                                (each.is<Pat::At>() && each.as<Pat::At>()->pat->is<Pat::Rest>());
                                     }) -
                parts->elems.begin();
            for (size_t at = 0; at < parts->elems.size(); ++at) {
                Holding each;
                if (parts->slice)
                    each = at == rest ? Holding{} : element(taken);
                else if (at < rest)
                    each = at < taken.parts.size() ? taken.parts[at] : Holding{};
                else if (at > rest && taken.parts.size() >= parts->elems.size() - 1)
                    each = taken.parts[taken.parts.size() - (parts->elems.size() - at)];
                walk(parts->elems[at], part(each), mode);
            }
            return;
        }
        if (const auto* variant = pat.as<Pat::TupleStruct>()) {
            const Segments path = resolve_self(variant->path);
            const std::vector<parser::Type>* fields = nullptr;
            if (const StructInfo* record = find_struct(path); record && record->is_tuple)
                fields = record->field_types;
            else if (const auto made = resolve_variant(path);
                     made && !(path.size() == 1 && (path[0] == "Some" || path[0] == "Ok")))
                fields = made->field_types;
            for (size_t at = 0; at < variant->elems.size(); ++at) {
                Holding each;
                if (path.size() == 1 && ((path[0] == "Some" && taken.holder == Holder::Option) ||
                                         (path[0] == "Ok" && taken.holder == Holder::Result)))
                    each = inner(taken);
                else if (fields && at < fields->size())
                    each = field_holding((*fields)[at]);
                walk(variant->elems[at], part(each), mode);
            }
            return;
        }
        const auto& record = *pat.as<Pat::Struct>();
        const StructInfo* declared = find_struct(resolve_self(record.path));
        for (const Pat::NamedField& field : record.fields) {
            Holding each;
            if (declared && declared->field_types) {
                const auto at = std::ranges::find(declared->fields, field.name) - declared->fields.begin();
                if (static_cast<size_t>(at) < declared->field_types->size())
                    each = field_holding((*declared->field_types)[at]);
            }
            walk(field.pat, part(each), mode);
        }
    };
    walk(top, value, Mode::Move);

    const std::span scope = std::span(fn_state.scopes.back()).subspan(first_local);
    for (auto& [name, holding] : found) {
        const auto local = std::ranges::find(std::views::reverse(scope), name, &Local::name);
        if (local == std::views::reverse(scope).end())
            continue;
        local->holds = holding;
        if (local->access == Access::Fixed || local->access == Access::Mutable)
            local->access = effective_access(*local);
    }
}

void Compiler::learn_holding(const Expr::Assign& assign) {
    const std::string* name = assign.target->plain_name();
    auto* local = name ? const_cast<Local*>(lookup(*name)) : nullptr;
    if (local && local->holds.kind == Kind::Unknown && assign.op == "=") {
        local->holds = holding_of(*assign.value);
        if (local->access != Access::Later)
            local->access = effective_access(*local);
    }
}

// A value known to be a collection, an `Option`, a `Result`, an iterator or a closure is no cell; any other may be
// one, or lead to one as a `Box` or an `Rc` does.
void Compiler::learn_elements(const Expr::MethodCall& call) {
    const Local* named = local_named_by(*call.receiver);
    auto* local = const_cast<Local*>(named);
    if (!local || local->holds.kind != Kind::Owned || local->holds.inner || function_names.contains(call.method))
        return;
    const std::string& method = call.method;
    const size_t count = call.args.size();
    Holding element;
    if (local->holds.holder == Holder::List && count == 1 &&
        (method == "push" || method == "push_back" || method == "push_front" || method == "insert"))
        element = holding_of(call.args[0]);
    else if (local->holds.holder == Holder::List && count == 2 && method == "insert")
        element = holding_of(call.args[1]);
    else if (local->holds.holder == Holder::Map && count == 2 && method == "insert")
        element = tuple({holding_of(call.args[0]), holding_of(call.args[1])});
    if (element.kind != Kind::Unknown)
        local->holds.inner = std::make_shared<const Holding>(std::move(element));
}

bool Compiler::may_be_cell(const Holding& value) {
    const Holding reached = target(value);
    return reached.kind != Kind::Owned || reached.holder == Holder::None;
}

Holding Compiler::holding_before_compiling(const Expr& value) const {
    const bool outer = std::exchange(before_compiling, true);
    const base::OnExit restore{[&] { before_compiling = outer; }};
    return holding_of(value);
}

Access Compiler::effective_access(const Local& local) const {
    if (local.access == Access::Mutable && local.holds.kind == Kind::Shared)
        return Access::SharedMutable;
    return local.access == Access::Later || local.access == Access::Fixed ? access_of(local.holds) : local.access;
}

} // namespace kovra::zyl::compiler
