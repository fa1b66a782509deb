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
#include "user/src/zyl/compiler/lending.h"
#include "user/src/zyl/compiler/names.h"

namespace kovra::zyl::compiler {

using namespace holding_forms;

bool Holding::operator==(const Holding& other) const {
    return kind == other.kind && holder == other.holder && parts == other.parts && record == other.record &&
           closure == other.closure && parameter == other.parameter && plain == other.plain &&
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
        // A map's are pairs of a `&` to the key and a reference of the same kind to the value.
        if (of.holder == Holder::Map && of.inner && of.inner->parts.size() == 2)
            return tuple({reference(Kind::Shared, of.inner->parts[0]), reference(iterable.kind, of.inner->parts[1])});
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
    if (name == "Box" || name == "Rc" || name == "Arc" || name == "RefCell" || name == "Cell")
        return owned(Holder::None, argument(0));
    if (const std::string_view own = own_type_named(name); !own.empty()) {
        std::vector<Holding> parameters;
        if (const auto names = type_parameters.find(own); names != type_parameters.end()) {
            for (size_t at = 0; at < names->second.size(); ++at)
                parameters.push_back(argument(at));
        }
        return of_record(own, std::move(parameters));
    }
    // `impl Iterator<Item = T>`, and a collection's `IntoIter<T>`, which hands out its elements.
    if ((name == "Iterator" || name == "IntoIter") && path->args.size() == 1)
        return iterator(argument(0));
    if (path->args.empty() && plain(name).plain == name)
        return plain(name);
    if (const auto known = known_access(type); known && known->first == Access::Owner)
        return owned();
    return {};
}

Holding Compiler::holding_of_let(const parser::Type* type, const Expr* value) const {
    // What a declared type leaves to inference (`Vec<_>`) the value tells, where it agrees with the rest.
    const auto fill_in = [](this const auto& fill_in, const Holding& declared, const Holding& made) -> Holding {
        if (declared.kind == Kind::Unknown)
            return made;
        if (made.kind != declared.kind || made.holder != declared.holder || made.record != declared.record)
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
        // `-` and `!` of a number or a bool, or of a `&` to one, give one of the same type.
        return plain(target(holding_of(*unary->operand)).plain);
    }
    if (const auto* literal = value.as<Expr::Int>())
        return plain(literal->suffix.empty() ? "{integer}" : literal->suffix);
    if (const auto* literal = value.as<Expr::Float>())
        return plain(literal->suffix.empty() ? "{float}" : literal->suffix);
    if (value.is<Expr::Char>())
        return plain("char");
    if (value.is<Expr::Bool>())
        return plain("bool");
    if (const auto* cast = value.as<Expr::Cast>())
        return plain(cast->ty.is<parser::Type::Path>() && cast->ty.as<parser::Type::Path>()->args.empty()
                         ? cast->ty.name()
                         : std::string_view());
    // A comparison gives a bool; arithmetic on numbers (or `&`s to them) a number of their type, as the library's
    // operators of numbers do.
    if (const auto* binary = value.as<Expr::Binary>()) {
        constexpr std::string_view COMPARISONS[] = {"==", "!=", "<", "<=", ">", ">=", "&&", "||"};
        if (std::ranges::contains(COMPARISONS, binary->op))
            return plain("bool");
        const std::string_view left = target(holding_of(*binary->lhs)).plain;
        const std::string_view right = left.empty() ? left : target(holding_of(*binary->rhs)).plain;
        return plain(right.empty() ? right : is_literal_type(left) ? right : left);
    }
    if (const auto* path = value.as<Expr::Path>()) {
        if (const Local* local = local_named_by(value))
            return local->holds;
        if (path->segments.size() == 1 && path->segments[0] == "None")
            return owned(Holder::Option);
        // A unit struct named as a value is one of its type.
        if (const StructInfo* unit = path->segments.size() == 1 ? find_struct(resolve_self(path->segments)) : nullptr;
            unit && unit->fields.empty() && !unit->is_tuple)
            return of_record(own_type_named(resolve_self(path->segments).back()));
        return {};
    }
    if (value.is<Expr::Range>())
        return iterator(owned());
    if (const auto* literal = value.as<Expr::StructLit>())
        return made_record(*literal);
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
        if (makes_holder(made) && call->args.size() == 1 && !fns.contains(made))
            return owned(Holder::None, holding_of(call->args.front()));
        // What a place held, which `mem::take` and `mem::replace` hand out.
        if ((made == "mem::take" || made == "mem::replace") && !call->args.empty() && !fns.contains(made)) {
            const Holding place = holding_of(call->args.front());
            if (place.kind == Kind::Unique)
                return inner(place);
        }
        if (const Holding walk = fns.contains(made) ? Holding{} : made_by_iter_maker(made, call->args);
            walk.kind != Kind::Unknown)
            return walk;
        if ((made == "VecDeque::from" || made == "Vec::from") && call->args.size() == 1)
            return owned(Holder::List, element(holding_of(call->args.front())));
        if (const auto function = fns.find(made); function != fns.end()) {
            const auto result = result_types.find(function->second);
            if (result != result_types.end() &&
                (generic_parameters.contains(function->second) || generic_impls.contains(function->second)))
                return generic_result(function->second, call->args, callee->turbofish, std::nullopt,
                                      turbofish_of(*callee));
            if (result != result_types.end())
                return holding_of_type(*result->second);
        }
        if (const Holding record = path.empty() ? Holding{} : made_by_constructor(path, call->args);
            record.kind != Kind::Unknown)
            return record;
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
    // A `loop` gives what its `break`s give.
    if (const auto* loop = value.as<Expr::Loop>()) {
        std::vector<std::optional<Holding>> breaks;
        for (const Expr* leave : break_values(value, loop->label))
            breaks.push_back(noted(*leave->as<Expr::Break>()->value));
        if (!breaks.empty())
            return joined(breaks);
    }
    if (const auto* field = value.as<Expr::Field>()) {
        const Holding base = target(holding_of(*field->base));
        if (base.holder == Holder::Record)
            return field_of_record(base, field->name);
        if (const auto at = base::parse<size_t>(field->name))
            return *at < base.parts.size() ? base.parts[*at] : Holding{};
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

Holding Compiler::own_walk(const Holding& value) const {
    const bool lent = value.kind == Kind::Unique;
    const Holding walked = lent ? inner(value) : value;
    if (walked.kind != Kind::Owned || walked.holder != Holder::Record)
        return value;
    // Its `next` or its `type Item` declares the item: a reference, or a number, a `char` or a bool of its own, are
    // followed; a parameter or any other type is not.
    const std::string next = base::format("{}::next", walked.record);
    const auto function = fns.find(next);
    const auto trait = method_traits.find(next);
    if (function == fns.end() || trait == method_traits.end() || trait->second != "Iterator")
        return value;
    // rustc holds `next` to `Option<Self::Item>`, so the impl's `type Item` tells the item however `next` writes it.
    const auto result = result_types.find(function->second);
    const auto* declared = result == result_types.end() ? nullptr : result->second->as<parser::Type::Path>();
    const auto named_item = iterator_items.find(walked.record);
    if (named_item == iterator_items.end() && (!declared || declared->name != "Option" || declared->args.size() != 1))
        return value;
    if (named_item != iterator_items.end() && !named_item->second)
        return value;
    const parser::Type& item = named_item != iterator_items.end() ? *named_item->second : declared->args.front();
    const auto* named = item.as<parser::Type::Path>();
    // In an impl of a generic type, its type parameters stand for what the value's hold (`impl<T> .. for W<T>`), and
    // an item that is one of them alone is what that holds, where the value tells it.
    const auto impl = generic_impls.find(function->second);
    ByName<Holding> told;
    if (impl != generic_impls.end()) {
        Standing stands;
        for (const std::string& each : impl->second.generics)
            stands[each] = std::nullopt;
        stand_for(*impl->second.self_type, walked, stands);
        for (const auto& [each, standing] : stands)
            told.emplace(each, standing.value_or(Holding{}));
    }
    const bool parameter = named && named->args.empty() && told.contains(named->name);
    if (!item.is<parser::Type::Ref>() && !parameter &&
        !(named && named->args.empty() && plain(named->name).plain == named->name))
        return value;
    const Holding items = holding_of_type(item, &told);
    if (items.kind == Kind::Unknown || (parameter && !is_reference(items) && items.plain.empty()))
        return value;
    const Holding walk = iterator(items);
    return lent ? reference(Kind::Unique, walk) : walk;
}

Holding Compiler::plain_result(const Expr::MethodCall& call, const Holding& given) const {
    using namespace library_lending;
    const std::string& method = call.method;
    if (function_names.contains(method))
        return {};
    const auto among = [&](std::span<const std::string_view> names) { return std::ranges::contains(names, method); };
    if (among(GIVES_USIZE))
        return plain("usize");
    if (among(GIVES_U32))
        return plain("u32");
    if (among(GIVES_BOOL))
        return plain("bool");
    // `sum::<i32>()` and `product::<u64>()` are of the type that they name.
    if ((method == "sum" || method == "product") && call.turbofish)
        return plain(call.turbofish->name());
    const bool numbers = among(GIVES_RECEIVERS_NUMBER);
    if (!numbers && !among(GIVES_RECEIVERS_CHAR))
        return {};
    const std::string_view receiver = target(given).plain;
    const bool fits = numbers ? receiver != "char" && receiver != "bool" : receiver == "char";
    return fits ? plain(receiver) : Holding{};
}

bool Compiler::plain_type(const parser::Type& type) const {
    const auto* path = type.as<parser::Type::Path>();
    return path && path->args.empty() && !path->callable && !path->owner && !aliases.contains(path->name) &&
           !type_parameters.contains(path->name) && std::ranges::contains(PLAIN_TYPES, path->name);
}

bool Compiler::surely_plain(const Expr& value, base::FunctionRef<bool(const Expr&)> known,
                            base::FunctionRef<std::string_view(const Expr&)> record_of, int depth) const {
    using namespace library_lending;
    if (value.is<Expr::Int, Expr::Float, Expr::Bool, Expr::Char, Expr::Cast>())
        return true;
    if (depth > 8)
        return false;
    const auto again = [&](const Expr& part) { return surely_plain(part, known, record_of, depth + 1); };
    if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op != "*")
        return (unary->op == "-" || unary->op == "!") && again(*unary->operand);
    if (const auto* binary = value.as<Expr::Binary>()) {
        constexpr std::string_view TESTS[] = {"==", "!=", "<", ">", "<=", ">=", "&&", "||"};
        return std::ranges::contains(TESTS, binary->op) || (again(*binary->lhs) && again(*binary->rhs));
    }
    if (const auto* field = value.as<Expr::Field>()) {
        if (known(value))
            return true;
        const auto found = structs.find(record_of(*field->base));
        if (found == structs.end() || !found->second.field_types || type_parameters.contains(found->first))
            return false;
        const auto& names = found->second.fields;
        const auto at = static_cast<size_t>(std::ranges::find(names, field->name) - names.begin());
        return at < found->second.field_types->size() && plain_type((*found->second.field_types)[at]);
    }
    if (const auto* unary = value.as<Expr::Unary>(); unary && unary->op == "*")
        return known(value);
    if (const auto* call = value.as<Expr::MethodCall>()) {
        // A method of the program's that inference found the call to reach, declared to give one.
        if (const auto own = inferred_own_calls.find(call); own != inferred_own_calls.end()) {
            const auto result = result_types.find(own->second);
            return !generic_parameters.contains(own->second) && !generic_impls.contains(own->second) &&
                   result != result_types.end() && plain_type(*result->second);
        }
        if (function_names.contains(call->method))
            return false;
        if ((call->method == "sum" || call->method == "product") && call->turbofish)
            return plain_type(*call->turbofish);
        const auto among = [&](std::span<const std::string_view> names) {
            return std::ranges::contains(names, call->method);
        };
        if (among(GIVES_USIZE) || among(GIVES_U32) || among(GIVES_BOOL))
            return true;
        // What an `Option` of a number holds: of `position` and `rposition` a `usize`, of `to_digit` a `u32`, of the
        // checked operators one of their receiver's type.
        constexpr std::string_view TAKES_OUT[] = {"unwrap", "expect", "unwrap_or_default"};
        const auto* inner = call->receiver->as<Expr::MethodCall>();
        if (inner && std::ranges::contains(TAKES_OUT, call->method) && !function_names.contains(inner->method)) {
            constexpr std::string_view NUMBERS[] = {"position", "rposition", "to_digit"};
            return std::ranges::contains(NUMBERS, inner->method) ||
                   (inner->method.starts_with("checked_") && again(*inner->receiver)) || found_plain(*inner, again);
        }
        // `max`, `min` and `clamp` give one of what they compare, which is of the receiver's type.
        constexpr std::string_view COMPARED[] = {"max", "min", "clamp"};
        if (std::ranges::contains(COMPARED, call->method))
            return again(*call->receiver);
        // Of a number or a `char`, these give one of the receiver's type.
        return (among(GIVES_RECEIVERS_NUMBER) || among(GIVES_RECEIVERS_CHAR)) && again(*call->receiver);
    }
    if (const auto* call = value.as<Expr::Call>()) {
        const auto* callee = call->callee->as<Expr::Path>();
        const auto function = callee ? fns.find(segs(resolve_self(callee->segments))) : fns.end();
        if (function == fns.end() || generic_parameters.contains(function->second) ||
            generic_impls.contains(function->second))
            return false;
        const auto result = result_types.find(function->second);
        return result != result_types.end() && plain_type(*result->second);
    }
    if (!value.plain_name())
        return false;
    if (known(value))
        return true;
    // A constant of the program's declared one: a pattern that names it matches it, and binds nothing.
    const auto constant = consts.find(*value.plain_name());
    return constant != consts.end() && constant->second.type && plain_type(*constant->second.type);
}

const Expr* Compiler::copied_element(const Expr& value) const {
    const auto* unary = value.as<Expr::Unary>();
    const auto* taken = unary && unary->op == "*" ? unary->operand->as<Expr::MethodCall>() : nullptr;
    if (!taken || (taken->method != "unwrap" && taken->method != "expect"))
        return nullptr;
    const auto* reached = taken->receiver->as<Expr::MethodCall>();
    constexpr std::string_view ENDS[] = {"first", "last", "front", "back"};
    const bool element = reached && !function_names.contains(reached->method) &&
                         ((std::ranges::contains(ENDS, reached->method) && reached->args.empty()) ||
                          (reached->method == "get" && reached->args.size() == 1));
    return element ? &*reached->receiver : nullptr;
}

bool Compiler::found_plain(const Expr::MethodCall& call, base::FunctionRef<bool(const Expr&)> plain) const {
    if ((call.method != "find" && call.method != "rfind") || call.args.size() != 1)
        return false;
    // A text's `find` gives a `usize`; a walk's takes a closure, never a literal, nor a closure of a `char` itself.
    const Expr& pattern = call.args.front();
    if (pattern.is<Expr::Char, Expr::Str>())
        return true;
    if (const auto* closure = pattern.as<Expr::Closure>(); closure && closure->param_types.size() == 1) {
        const auto& written = closure->param_types.front();
        const auto* type = written ? written->as<parser::Type::Path>() : nullptr;
        if (type && type->name == "char" && type->args.empty())
            return true;
    }
    // A walk of characters, bytes or a range of numbers finds one of them.
    if (const auto* walk = call.receiver->as<Expr::MethodCall>())
        return (walk->method == "chars" || walk->method == "bytes") && walk->args.empty() &&
               !function_names.contains(walk->method);
    const auto* range = call.receiver->as<Expr::Range>();
    return range && range->start && plain(*range->start) && (!range->end || plain(*range->end));
}

// Each of them hands out values of its own: `once` and `repeat` their argument, `successors` what its first `Option`
// holds and what its closure gives in one, `from_fn` what its closure gives in one.
Holding Compiler::made_by_iter_maker(std::string_view made, std::span<const Expr> args) const {
    const std::string_view name = made.starts_with("iter::") ? made.substr(6) : made;
    if ((name == "once" || name == "repeat") && args.size() == 1)
        return iterator(holding_of(args.front()));
    if (name == "successors" && args.size() == 2) {
        const Holding first = payload(holding_of(args[0]));
        return iterator(
            either(first, payload(result_of_callable(args[1], std::array{reference(Kind::Shared, first)}))));
    }
    if (name == "from_fn" && args.size() == 1)
        return iterator(payload(result_of_callable(args.front())));
    return {};
}

void Compiler::stand_for(const parser::Type& type, const Holding& given, Standing& stands) const {
    // What a closure's parameter will be given tells nothing here but through the closure's call below.
    if (given.kind == Kind::Unknown || given.kind == Kind::Parameter)
        return;
    if (const auto* ref = type.as<parser::Type::Ref>()) {
        // A `&mut` is taken where a `&` is asked for; what it refers to is the same.
        if (given.kind == Kind::Unique || (given.kind == Kind::Shared && !ref->mutable_))
            stand_for(*ref->inner, inner(given), stands);
        return;
    }
    if (const auto* parts = type.as<parser::Type::Tuple>()) {
        for (size_t at = 0; at < parts->elems.size() && parts->elems.size() == given.parts.size(); ++at)
            stand_for(parts->elems[at], given.parts[at], stands);
        return;
    }
    if (const auto* slice = type.as<parser::Type::Slice>()) {
        if (given.holder == Holder::List)
            stand_for(*slice->elem, inner(given), stands);
        return;
    }
    const auto* path = type.as<parser::Type::Path>();
    // A closure given for an `Fn(..) -> R` tells what `R` stands for by what it gives back, of what the arguments'
    // types stand for so far where it gives back what it is given (`|x| x` for an `Fn(T) -> T`).
    if (path && path->callable && !path->args.empty() && given.holder == Holder::Closure && given.inner) {
        ByName<Holding> told;
        for (const auto& [each, standing] : stands)
            told.emplace(each, standing.value_or(Holding{}));
        std::vector<Holding> arguments;
        for (const parser::Type& argument : std::span(path->args).first(path->args.size() - 1))
            arguments.push_back(holding_of_type(argument, &told));
        stand_for(path->args.back(), given_to(*given.inner, given.closure, arguments), stands);
    }
    if (!path || path->callable)
        return;
    if (const auto standing = stands.find(path->name); standing != stands.end() && path->args.empty()) {
        standing->second = standing->second ? join(*standing->second, given) : given;
        return;
    }
    if (given.holder == Holder::Record) {
        if (given.record == own_type_named(path->name) && given.parts.size() == path->args.size()) {
            for (size_t at = 0; at < path->args.size(); ++at)
                stand_for(path->args[at], given.parts[at], stands);
        }
        return;
    }
    if (given.kind != Kind::Owned || given.holder == Holder::None || given.holder != holding_of_type(type).holder ||
        path->args.empty())
        return;
    // A map's keys and values; a `Result`'s `Ok`, since what `Err` holds is not followed; any other's element.
    if (given.holder == Holder::Map && path->args.size() == 2 && given.inner && given.inner->parts.size() == 2) {
        stand_for(path->args[0], given.inner->parts[0], stands);
        stand_for(path->args[1], given.inner->parts[1], stands);
    } else if (path->args.size() == 1 || given.holder == Holder::Result) {
        stand_for(path->args.front(), inner(given), stands);
    }
}

Turbofish Compiler::turbofish_of(const Expr::Path& path) {
    if (path.generics.empty())
        return {};
    if (path.generics_after == path.segments.size())
        return {.own = path.generics};
    if (path.generics_after + 1 == path.segments.size())
        return {.type = parser::Type(parser::Type::Path{path.segments[path.generics_after - 1], path.generics})};
    return {};
}

Holding Compiler::generic_result(uint32_t function, std::span<const Expr> args, bool turbofish,
                                 std::optional<Holding> receiver, const Turbofish& written) const {
    const auto result = result_types.find(function);
    const auto parameters = parameter_types.find(function);
    if (result == result_types.end() || parameters == parameter_types.end())
        return {};
    // Each type parameter stands for what the arguments of its type hold, where they agree; until one tells, nothing.
    Standing stands;
    const auto name = [&](const std::string& each) { stands[each] = std::nullopt; };
    const auto own = generic_parameters.find(function);
    if (own != generic_parameters.end())
        std::ranges::for_each(own->second, name);
    const auto impl = generic_impls.find(function);
    const parser::Type* self_type = impl == generic_impls.end() ? nullptr : impl->second.self_type;
    if (self_type)
        std::ranges::for_each(impl->second.generics, name);
    // A turbofish names the function's own parameters (`make::<Vec<i32>>()`) or its type's (`W::<u8>::new`).
    if (own != generic_parameters.end() && own->second.size() == written.own.size()) {
        for (size_t at = 0; at < own->second.size(); ++at)
            stand_for(parser::Type(parser::Type::Path{own->second[at], {}}), holding_of_type(written.own[at]), stands);
    }
    if (written.type && self_type)
        stand_for(*self_type, holding_of_type(*written.type), stands);
    // A method's receiver is the value that it is called on, or by its path (`W::get(&w)`) the first argument; its
    // type's parameters, as the impl writes them, stand for what that value's hold.
    std::span<const parser::Type* const> declared = parameters->second;
    if (!declared.empty() && !declared.front()) {
        if (declared.size() == args.size() && !args.empty()) {
            receiver = holding_of(args.front());
            args = args.subspan(1);
        }
        declared = declared.subspan(1);
        if (receiver && self_type)
            stand_for(*self_type, target(*receiver), stands);
    }
    std::vector<Holding> given;
    for (size_t at = 0; at < declared.size() && at < args.size(); ++at) {
        given.push_back(declared[at] ? holding_of(args[at]) : Holding{});
        if (declared[at])
            stand_for(*declared[at], given.back(), stands);
    }
    // A closure given before the arguments that tell what its parameters stand for is asked again after them.
    for (size_t at = 0; at < given.size(); ++at) {
        if (given[at].holder == Holder::Closure)
            stand_for(*declared[at], given[at], stands);
    }
    // A result that is a type parameter of the function's own, where no parameter's type names any of them (not
    // even a closure's, whose bound may tell it), is made from nothing of its type (through `Default` or a trait's
    // constructor): a value of its own, unless a turbofish names it, which may name a reference.
    const auto mentions = [&](const parser::Type& type) {
        return names_type_where(type, [&](std::string_view name) { return stands.contains(name); });
    };
    const auto* whole = result->second->as<parser::Type::Path>();
    if (whole && whole->args.empty() && stands.contains(whole->name) && !turbofish && !self_type &&
        std::ranges::none_of(declared, [&](const parser::Type* each) { return each && mentions(*each); }))
        return owned();
    ByName<Holding> told;
    for (const auto& [each, standing] : stands)
        told.emplace(each, standing.value_or(Holding{}));
    // `Self` is the impl's type as it writes it.
    const bool itself = whole && whole->args.empty() && whole->name == "Self" && self_type;
    return holding_of_type(itself ? *self_type : *result->second, &told);
}

std::string_view Compiler::own_type_named(std::string_view name) const {
    if (const auto found = structs.find(name); found != structs.end())
        return found->first;
    if (const auto found = enums.find(name); found != enums.end())
        return found->first;
    return {};
}

Holding Compiler::field_of_record(const Holding& record, std::string_view field) const {
    const auto found = structs.find(record.record);
    if (found == structs.end() || !found->second.field_types)
        return {};
    const auto at = static_cast<size_t>(std::ranges::find(found->second.fields, field) - found->second.fields.begin());
    if (at >= found->second.field_types->size())
        return {};
    return holding_of_type((*found->second.field_types)[at], parameters_of_record(record).get());
}

std::unique_ptr<ByName<Holding>> Compiler::parameters_of_record(const Holding& record) const {
    const auto names = type_parameters.find(record.record);
    if (names == type_parameters.end() || names->second.size() != record.parts.size())
        return nullptr;
    auto parameters = std::make_unique<ByName<Holding>>();
    for (size_t at = 0; at < record.parts.size(); ++at)
        parameters->emplace(names->second[at], record.parts[at]);
    return parameters;
}

Holding Compiler::record_of_fields(std::string_view record, std::span<const parser::Type* const> declared,
                                   std::span<const Holding> given, const Holding& base) const {
    const auto names = type_parameters.find(record);
    if (names == type_parameters.end())
        return of_record(record);
    // Each field given tells what its declared type's parameters stand for; `..base` tells those of the base.
    Standing stands;
    for (size_t at = 0; at < names->second.size(); ++at) {
        const bool told = base.record == record && at < base.parts.size() && base.parts[at].kind != Kind::Unknown;
        stands[names->second[at]] = told ? std::optional(base.parts[at]) : std::nullopt;
    }
    for (size_t at = 0; at < declared.size() && at < given.size(); ++at)
        stand_for(*declared[at], given[at], stands);
    std::vector<Holding> parameters;
    for (const std::string& name : names->second)
        parameters.push_back(stands.at(name).value_or(Holding{}));
    return of_record(record, std::move(parameters));
}

Compiler::NamedFields Compiler::named_fields(const Segments& path) const {
    if (const StructInfo* found = find_struct(path))
        return {own_type_named(path.back()), &found->fields, found->field_types};
    if (const auto variant = resolve_variant(path); variant && variant->field_types)
        return {own_type_named(program.types[variant->type].name),
                &program.types[variant->type].variants[variant->index].fields, variant->field_types};
    return {};
}

const parser::Type* Compiler::NamedFields::type_of(std::string_view field) const {
    if (!names || !types)
        return nullptr;
    const auto at = static_cast<size_t>(std::ranges::find(*names, field) - names->begin());
    return at < types->size() ? &(*types)[at] : nullptr;
}

Holding Compiler::made_record(const Expr::StructLit& literal) const {
    const NamedFields fields = named_fields(resolve_self(literal.path));
    if (fields.record.empty())
        return owned();
    std::vector<const parser::Type*> declared;
    std::vector<Holding> given;
    for (const Expr::NamedField& field : literal.fields) {
        if (const parser::Type* type = fields.type_of(field.name)) {
            declared.push_back(type);
            given.push_back(holding_of(field.value));
        }
    }
    return record_of_fields(fields.record, declared, given,
                            literal.base ? target(holding_of(*literal.base)) : Holding{});
}

Holding Compiler::made_by_constructor(const Segments& path, std::span<const Expr> args) const {
    std::string_view record;
    const std::vector<parser::Type>* declared = nullptr;
    if (const StructInfo* found = find_struct(path); found && found->is_tuple) {
        record = own_type_named(path.back());
        declared = found->field_types;
    } else if (const auto variant = resolve_variant(path); variant && variant->field_types) {
        record = own_type_named(program.types[variant->type].name);
        declared = variant->field_types;
    }
    if (record.empty() || !declared || declared->size() != args.size())
        return {};
    std::vector<const parser::Type*> types;
    std::vector<Holding> given;
    for (size_t at = 0; at < args.size(); ++at) {
        types.push_back(&(*declared)[at]);
        given.push_back(holding_of(args[at]));
    }
    return record_of_fields(record, types, given);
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
        // A field of the program's generic type is of its declared type in what the value's parameters stand for.
        const auto parameters_of = [&](std::string_view type) {
            return taken.holder == Holder::Record && taken.record == own_type_named(type) ? parameters_of_record(taken)
                                                                                          : nullptr;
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
            std::unique_ptr<ByName<Holding>> parameters;
            if (const StructInfo* record = find_struct(path); record && record->is_tuple) {
                fields = record->field_types;
                parameters = parameters_of(path.back());
            } else if (const auto made = resolve_variant(path);
                       made && !(path.size() == 1 && (path[0] == "Some" || path[0] == "Ok"))) {
                fields = made->field_types;
                parameters = parameters_of(program.types[made->type].name);
            }
            for (size_t at = 0; at < variant->elems.size(); ++at) {
                Holding each;
                if (path.size() == 1 && ((path[0] == "Some" && taken.holder == Holder::Option) ||
                                         (path[0] == "Ok" && taken.holder == Holder::Result)))
                    each = inner(taken);
                else if (fields && at < fields->size())
                    each = holding_of_type((*fields)[at], parameters.get());
                walk(variant->elems[at], part(each), mode);
            }
            return;
        }
        const NamedFields declared = named_fields(resolve_self(pat.as<Pat::Struct>()->path));
        const auto parameters = declared.record.empty() ? nullptr : parameters_of(declared.record);
        for (const Pat::NamedField& field : pat.as<Pat::Struct>()->fields) {
            const parser::Type* type = declared.type_of(field.name);
            walk(field.pat, part(type ? holding_of_type(*type, parameters.get()) : Holding{}), mode);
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

bool Compiler::clones_held(const Expr::MethodCall& call) const {
    const auto* unary = call.receiver->as<Expr::Unary>();
    if (call.method != "clone" || !call.args.empty() || !unary || unary->op != "*")
        return false;
    const Holding holder = holding_of(*unary->operand);
    return holder.kind == Kind::Owned && held_by_holder(holder).kind != Kind::Unknown;
}

std::optional<bool> Compiler::surely_clone(const Holding& value) const {
    if (value.kind == Kind::Shared)
        return true;
    if (value.kind == Kind::Unique)
        return false;
    if (value.kind != Kind::Owned)
        return std::nullopt;
    if (!value.plain.empty())
        return true;
    const auto all = [&](std::span<const Holding> parts) -> std::optional<bool> {
        bool sure = !parts.empty();
        for (const Holding& part : parts) {
            const std::optional<bool> each = surely_clone(part);
            if (each == false)
                return false;
            sure = sure && each.has_value();
        }
        return sure ? std::optional(true) : std::nullopt;
    };
    switch (value.holder) {
    // A list, a set, a slice or an array, and an `Option`, are `Clone` where what they hold is; a map where its keys
    // and values are. A `Result`'s error, and what a `Box`, an `Rc` or a cell holds, are not told.
    case Holder::List:
    case Holder::Option: return value.inner ? surely_clone(*value.inner) : std::nullopt;
    case Holder::Map: return value.inner ? all(value.inner->parts) : std::nullopt;
    case Holder::Record: {
        // One of the program's own types that takes no type parameters: by its derive or its impl.
        if (!value.parts.empty() || type_parameters.contains(value.record))
            return std::nullopt;
        if (clone_types.contains(value.record))
            return true;
        const bool own = structs.contains(value.record) || enums.contains(value.record);
        return own ? std::optional(false) : std::nullopt;
    }
    case Holder::None: return value.inner ? std::nullopt : all(value.parts);
    default: return std::nullopt;
    }
}

bool Compiler::clones_reference(const Expr::MethodCall& call) const {
    if ((call.method != "clone" && call.method != "to_owned") || !call.args.empty() ||
        function_names.contains(call.method))
        return false;
    // What rustc clones where what it is called on is not `Clone` is a `&` of it, whatever the holdings know.
    if (const auto told = inferred_clones.find(&call); told != inferred_clones.end() && !told->second)
        return true;
    const Holding receiver = holding_before_compiling(*call.receiver);
    return receiver.kind == Kind::Shared &&
           (inner(receiver).kind == Kind::Shared || surely_clone(inner(receiver)) == false);
}

bool Compiler::may_be_cell(const Holding& value) {
    const Holding reached = target(value);
    return reached.kind != Kind::Owned || reached.holder == Holder::None || reached.holder == Holder::Record;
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
