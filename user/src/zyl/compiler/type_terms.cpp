// The union-find of script inference's type terms: structural unification, escape, and the type a class ends with.
#include "user/src/zyl/compiler/type_terms.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <utility>

#include "user/src/zyl/code.h"

namespace kovra::zyl::compiler::terms {

std::string_view Terms::integer(uint32_t var) {
    const Class& found = classes_[find(var)];
    if (found.shape != Shape::Unknown || found.conflicts || (found.literal && found.real) ||
        (found.type.empty() && (found.opaque || !(found.literal || found.real))))
        return {};
    if (!found.type.empty())
        return found.type;
    return found.real ? "f64" : "i32";
}

uint32_t Terms::find(uint32_t var) {
    while (classes_[var].parent != var)
        var = classes_[var].parent = classes_[classes_[var].parent].parent;
    return var;
}

Term Terms::fresh() {
    const auto var = static_cast<uint32_t>(classes_.size());
    classes_.push_back({.parent = var, .made = cause_});
    return {.kind = Term::Var, .var = var};
}

Term Terms::shaped(Shape shape, std::initializer_list<Term> parts, std::string_view name) {
    const Term made = fresh();
    std::vector<uint32_t> vars;
    for (const Term& part : parts) {
        const Term var = fresh();
        unify(var, part);
        vars.push_back(var.var);
    }
    classes_[made.var].shape = shape;
    classes_[made.var].parts = std::move(vars);
    classes_[made.var].name = name;
    return made;
}

Term Terms::tuple(std::span<const Term> parts) {
    const Term made = shaped(Shape::Tuple, {});
    for (const Term& part : parts) {
        const Term var = fresh();
        unify(var, part);
        classes_[made.var].parts.push_back(var.var);
    }
    return made;
}

std::vector<Term> Terms::parts_of(Term term, Shape shape, size_t count) {
    std::vector<Term> parts;
    if (term.kind == Term::Var) {
        const Term model = fresh();
        classes_[model.var].shape = shape;
        for (size_t at = 0; at < count; ++at) {
            const uint32_t each = fresh().var;
            classes_[model.var].parts.push_back(each);
        }
        unify(term, model);
        const Class& found = classes_[find(term.var)];
        if (found.shape == shape && found.parts.size() == count) {
            for (const uint32_t part : found.parts)
                parts.push_back({.kind = Term::Var, .var = part});
            return parts;
        }
    }
    escape(term);
    parts.assign(count, OPAQUE);
    return parts;
}

Term Terms::part(Term term, Shape shape, size_t count, size_t at) {
    return parts_of(term, shape, count)[at];
}

Term Terms::items(Term term) {
    if (term.kind != Term::Var) {
        escape(term);
        return OPAQUE;
    }
    const Class& found = classes_[find(term.var)];
    switch (found.shape) {
    case Shape::List:
    case Shape::Set:
    case Shape::Iter:
    case Shape::Option: return {.kind = Term::Var, .var = found.parts[0]};
    case Shape::Box:
        // a `Box<dyn Iterator>`, a `Box<Vec>`; a `RefCell` or a `Cell` is walked by no `for`
        if (derefs(found.name))
            return items({.kind = Term::Var, .var = found.parts[0]});
        escape(term);
        return OPAQUE;
    case Shape::Map: {
        const std::array pair{Term{.kind = Term::Var, .var = found.parts[0]},
                              Term{.kind = Term::Var, .var = found.parts[1]}};
        return tuple(pair);
    }
    default: escape(term); return OPAQUE;
    }
}

void Terms::learn(uint32_t root, std::string_view type) {
    Class& into = classes_[root];
    ++into.meets;
    if (into.shape == Shape::Box && derefs(into.name) && !type.empty())
        return learn(find(into.parts[0]), type); // where rustc derefs a `Box` or an `Rc` (`&b` given for a `&i32`)
    if (!into.parameter.empty() && !type.empty())
        conflict(into.parameter, type);
    if (into.shape != Shape::Unknown) {
        if ((is_integer(type) || is_float(type)) && !into.by_trait)
            conflict(kind_of(into), type);
        if (into.by_trait)
            meet_trait(into, Class{.parent = root, .type = type});
        return escape_class(root);
    }
    if (type.empty()) {
        into.opaque = true;
        into.escaped = true;
    } else if (is_text_type(type) && is_text_type(into.type))
        learn_text(into, type);
    else if (into.type.empty())
        into.type = type;
    else if (into.type != type) {
        // Two texts' types are not numbers, whose mismatch is for the texts' own rules to tell.
        if (is_integer(into.type) || is_float(into.type) || is_integer(type) || is_float(type))
            conflict(into.type, type);
        into.conflicts = true;
    }
    check_number(root);
}

void Terms::learn_text(Class& into, std::string_view type) {
    if (into.texts_meet || type == TEXT || into.type == type)
        return;
    if (into.type == TEXT)
        into.type = type;
    else
        into.type = TEXT, into.texts_meet = true;
}

void Terms::conflict(std::string_view one, std::string_view other) {
    // As rustc names a text's type; one that could be either is named as the owned one.
    const auto named = [](std::string_view type) {
        return type == STR ? std::string_view("&str") : type == TEXT ? STRING : type;
    };
    if (!mismatch_)
        mismatch_ = Mismatch{named(one), named(other), cause_, statement_};
}

void Terms::check_number(uint32_t root) {
    const Class& found = classes_[root];
    const bool integral = found.literal || is_integer(found.type);
    const bool floating = found.real || is_float(found.type);
    if (integral && floating && !is_text_type(found.type))
        conflict(is_integer(found.type) ? found.type : "{integer}", is_float(found.type) ? found.type : "{float}");
    else if ((found.literal || found.real) && is_text_type(found.type))
        conflict(found.type, found.literal ? "{integer}" : "{float}");
}

// Only what is sure is named: a number of a type of its own, a text, a list, an `Option`, a `Result`, a tuple, a map,
// a set or a record of the program's, with what is sure of their parts, and an untyped literal as `{integer}` or
// `{float}`, which rustc may still give any of the types of its kind that the impls offer. What is not followed, a
// type parameter, a character or a bool, which are not told apart, and a value known by a trait too are left.
void Terms::meet_trait(const Class& by_trait, const Class& value, bool sized) {
    if (by_trait.name.empty() || value.by_trait || !value.parameter.empty())
        return;
    Sketch sketch = sketch_of(value);
    if (sketch.head == "_")
        return;
    if (sketch.head == "[]" && !list_head_.empty())
        sketch.head = list_head_;
    trait_meetings_.push_back({by_trait.name, sketch, sized, statement_, cause_, owned_, reference_});
    for (const std::string& also : by_trait.also)
        trait_meetings_.push_back({also, sketch, sized, statement_, cause_, owned_, reference_});
}

void Terms::meet_plain(Class& into, std::string_view type) {
    // "?" is a character or a bool not told which, so what is told of the class stands beside it.
    if (type.empty() || type == into.plain_type || (type == "?" && !into.plain_type.empty()))
        return;
    into.plain_type = into.plain_type.empty() || into.plain_type == "?" ? type : "?";
}

Terms::Sketch Terms::sketch_of(const Class& found, unsigned depth) {
    Sketch made{"_"};
    // What holds itself is not followed all the way down.
    constexpr unsigned DEEPEST = 6;
    // A character or a bool is not followed further, but what met one literal or declared and nothing else of a
    // type is that.
    if (found.plain && found.plain_type != "?" && !found.plain_type.empty() && found.shape == Shape::Unknown &&
        found.type.empty() && !found.literal && !found.real && !found.by_trait && found.parameter.empty())
        return {found.plain_type};
    if (depth > DEEPEST || found.opaque || found.conflicts || found.plain || found.by_trait || !found.parameter.empty())
        return made;
    switch (found.shape) {
    case Shape::Unknown:
        if (is_text_type(found.type) || is_integer(found.type) || is_float(found.type))
            made.head = found.type;
        else if (found.type.empty() && (found.literal || found.real))
            made.head = found.real ? "{float}" : "{integer}";
        return made;
    // A `Vec`, an array and a slice are told apart where the list met only one of them; a list that met two (an
    // array given for a `&[u8]`) may be either where it meets the trait.
    case Shape::List: {
        const bool vec = found.vec || found.name == "Vec";
        const bool one = vec + found.array + found.slice == 1;
        made.head = found.name == "VecDeque" ? found.name : !one ? "[]" : vec ? "Vec" : found.array ? "[;]" : "[&]";
        break;
    }
    case Shape::Option: made.head = "Option"; break;
    case Shape::Result: made.head = "Result"; break;
    case Shape::Tuple: made.head = "(..)"; break;
    case Shape::Map: made.head = found.name.empty() ? "{map}" : found.name; break;
    case Shape::Set: made.head = found.name.empty() ? "{set}" : found.name; break;
    case Shape::Record: made.head = found.name.empty() ? "_" : found.name; break;
    default: return made;
    }
    if (made.head == "_")
        return made;
    for (const uint32_t each : found.parts)
        made.parts.push_back(sketch_of(classes_[find(each)], depth + 1));
    return made;
}

std::string Terms::spelled_sketch(const Sketch& sketch) {
    std::string parts;
    for (const Sketch& each : sketch.parts)
        parts += (parts.empty() ? "" : ", ") + spelled_sketch(each);
    const std::string_view head = sketch.head;
    if (head == TEXT)
        return std::string(STRING);
    if (head == "[;]" || head == "[&]")
        return "[" + parts + (head == "[;]" ? "; _]" : "]");
    if (head == "(..)")
        return "(" + parts + (sketch.parts.size() == 1 ? ",)" : ")");
    const std::string_view name = head == "[]"      ? "Vec"
                                  : head == "{map}" ? "HashMap"
                                  : head == "{set}" ? "HashSet"
                                                    : head;
    return parts.empty() ? std::string(name) : std::string(name) + "<" + parts + ">";
}

std::string_view Terms::kind_of(const Class& found) {
    switch (found.shape) {
    case Shape::Unknown:
        if (!found.parameter.empty())
            return found.parameter;
        return !found.type.empty() ? found.type : found.real ? "{float}" : found.literal ? "{integer}" : "_";
    case Shape::List: return found.name.empty() ? "Vec" : found.name;
    case Shape::Option: return "Option";
    case Shape::Result: return "Result";
    case Shape::Tuple: return "(..)";
    case Shape::Map: return found.name.empty() ? "HashMap" : found.name;
    case Shape::Set: return found.name.empty() ? "HashSet" : found.name;
    case Shape::Iter: return "Iterator";
    case Shape::Closure: return "closure";
    case Shape::Entry: return "Entry";
    case Shape::Record: return found.name.empty() ? "_" : found.name;
    case Shape::Box: return found.name.empty() ? "Box" : found.name;
    }
    return "_";
}

void Terms::escape(Term term) {
    if (term.kind == Term::Var)
        escape_class(find(term.var));
}

void Terms::escape_class(uint32_t root) {
    root = find(root);
    classes_[root].escaped = classes_[root].escaped || !copying_;
    // What becomes opaque has its parts escaped then, and a merge that adds to it escapes the whole again.
    if (classes_[root].opaque)
        return;
    classes_[root].opaque = true;
    classes_[root].why = cause_;
    const std::vector<uint32_t> inside = classes_[root].parts;
    for (const uint32_t each : inside)
        escape_class(each);
    if (const auto source = classes_[root].source)
        escape_class(*source);
}

void Terms::unify(Term a, Term b) {
    if (a.kind == Term::Known && b.kind == Term::Known && a.type != b.type &&
        (is_integer(a.type) || is_float(a.type) || is_integer(b.type) || is_float(b.type)))
        conflict(a.type, b.type);
    if (a.kind != Term::Var)
        std::swap(a, b);
    if (a.kind != Term::Var)
        return;
    switch (b.kind) {
    case Term::Nothing: {
        Class& found = classes_[find(a.var)];
        ++found.meets;
        found.plain = true;
        meet_plain(found, b.plain);
        // A character or a bool, which a class of no other shape may be: opaque, but surely `Copy`.
        const bool copying = !b.plain.empty() && found.shape == Shape::Unknown && !found.source;
        if (found.by_trait && !b.plain.empty())
            meet_trait(found, Class{.parent = find(a.var), .plain = true, .plain_type = b.plain});
        const bool outer = std::exchange(copying_, copying);
        escape(a);
        copying_ = outer;
        return;
    }
    case Term::Opaque: return escape(a);
    case Term::Known: return learn(find(a.var), b.type);
    case Term::Var: return merge(find(a.var), find(b.var));
    }
}

void Terms::unify_common(Term a, Term b) {
    if (a.kind == Term::Var && b.kind == Term::Var)
        common_ = std::pair(find(a.var), find(b.var));
    unify(a, b);
    common_.reset();
}

void Terms::meet_closures(uint32_t left, uint32_t right, bool common) {
    Class& into = classes_[left];
    const Class& from = classes_[right];
    into.written_callable = into.written_callable || from.written_callable;
    if (!from.closure)
        return;
    if (!into.closure) {
        into.closure = from.closure;
        into.captures = from.captures;
        into.fn_pointer = from.fn_pointer;
        return;
    }
    if (into.closure == from.closure)
        return;
    // A function pointer takes any closure that captures nothing, and two such closures become one where rustc
    // finds a common type for them.
    if ((common || into.fn_pointer || from.fn_pointer) && !into.captures && !from.captures) {
        into.fn_pointer = true;
        return;
    }
    clashes_.push_back({left, cause_, statement_});
}

void Terms::settle_closures() {
    for (const Clash& clash : clashes_) {
        if (classes_[find(clash.root)].written_callable)
            continue;
        const void* outer = std::exchange(cause_, clash.use);
        const uint32_t outer_statement = std::exchange(statement_, clash.statement);
        conflict("closure", "başka bir closure");
        cause_ = outer;
        statement_ = outer_statement;
    }
    clashes_.clear();
}

void Terms::merge(uint32_t left, uint32_t right) {
    if (left == right)
        return;
    // A `Box` or an `Rc` where what it holds is asked for, as where rustc derefs it (`&b` given for a `&T`, a
    // `Box<Square>` for a `&dyn Shape`, an `Rc<RefCell<T>>` for a `&RefCell<T>`), stays what it is: what it holds
    // meets the other. Two holders of other kinds that neither derefs to are not followed.
    const auto told = [&](const Class& other) {
        return other.shape != Shape::Unknown || other.literal || other.real || !other.type.empty();
    };
    const auto holders = [&](const Class& one, const Class& other) {
        return one.shape == Shape::Box && other.shape == Shape::Box;
    };
    for (const auto [boxed, other] : {std::pair(left, right), std::pair(right, left)}) {
        const Class& holding = classes_[boxed];
        const Class& asked = classes_[other];
        if (holding.shape != Shape::Box || !derefs(holding.name) || !told(asked) ||
            (holders(holding, asked) && (holding.name == asked.name || derefs(asked.name))))
            continue;
        return merge(find(holding.parts[0]), other);
    }
    if (holders(classes_[left], classes_[right]) && classes_[left].name != classes_[right].name) {
        escape_class(left);
        return escape_class(right);
    }
    Class& into = classes_[left];
    Class& from = classes_[right];
    from.parent = left;
    // A class told again by what it merges with, not by the type that it takes over from an untold one.
    const uint32_t meets = into.meets + from.meets + (told(into) && told(from) ? 1 : 0);
    meet_closures(left, right,
                  common_ && ((common_->first == left && common_->second == right) ||
                              (common_->first == right && common_->second == left)));
    const bool into_number = into.literal || into.real || !into.type.empty();
    const bool from_number = from.literal || from.real || !from.type.empty();
    // A value known only by the program's trait may be of any type that implements it, a number, a text or a list
    // among them (`impl Shape for u8`): where it meets one, the class is not followed.
    const auto other_than_record = [](const Class& one, bool number) {
        return number || (one.shape != Shape::Unknown && one.shape != Shape::Record);
    };
    for (const auto& [asked, given] : {std::pair(&into, &from), std::pair(&from, &into)}) {
        if (asked->by_trait && !given->by_trait && given->shape == Shape::Unknown && !given->plain_type.empty())
            meet_trait(*asked, *given);
    }
    const bool by_trait = (into.by_trait && other_than_record(from, from_number)) ||
                          (from.by_trait && other_than_record(into, into_number));
    bool mismatch =
        !by_trait && ((into.shape != Shape::Unknown && from_number) || (from.shape != Shape::Unknown && into_number));
    if (mismatch)
        conflict(kind_of(into), kind_of(from));
    if (by_trait) {
        meet_trait(into.by_trait ? into : from, into.by_trait ? from : into);
        for (const uint32_t each : from.parts)
            escape_class(find(each));
        from.parts.clear();
        escape_class(left);
        return;
    }
    // A value of a type parameter meets another type only where rustc refuses the program.
    const auto is_other = [](const Class& one, const Class& other) {
        return !one.parameter.empty() && one.parameter != other.parameter &&
               (!other.parameter.empty() || !other.type.empty() || other.shape != Shape::Unknown || other.literal ||
                other.real);
    };
    if (is_other(into, from) || is_other(from, into))
        conflict(kind_of(into), kind_of(from));
    if (into.parameter.empty())
        into.parameter = from.parameter;
    // A value of a type of the trait stands where one known by the trait does (a `Box<dyn Shape>` made of a
    // `Square`): the class stays the trait's, and the parts of the type's own are not followed.
    if (into.shape == Shape::Record && from.shape == Shape::Record && into.by_trait != from.by_trait) {
        meet_trait(into.by_trait ? into : from, into.by_trait ? from : into);
        if (from.by_trait) {
            std::swap(into.parts, from.parts);
            into.name = from.name;
            into.by_trait = true;
            into.also = from.also;
        }
        const std::vector<uint32_t> own = std::move(from.parts);
        from.parts.clear();
        from.shape = Shape::Unknown;
        for (const uint32_t each : own)
            escape_class(find(each));
    }
    // Two of the program's own types are two types (a `P` given where a `Q` is asked), as rustc has them.
    if (into.shape == Shape::Record && from.shape == Shape::Record && !into.by_trait && !from.by_trait &&
        !into.name.empty() && !from.name.empty() && into.name != from.name)
        conflict(into.name, from.name);
    std::vector<uint32_t> other_parts;
    if (into.shape == Shape::Unknown) {
        into.shape = from.shape;
        into.parts = std::move(from.parts);
        into.name = from.name;
        into.by_trait = from.by_trait;
        into.also = from.also;
    } else if (from.shape != Shape::Unknown) {
        mismatch = mismatch || from.shape != into.shape || from.parts.size() != into.parts.size();
        other_parts = std::move(from.parts);
        if (into.name.empty() || from.name.empty() || into.name != from.name)
            into.name = into.name.empty() ? from.name : from.name.empty() ? into.name : std::string_view();
    }
    into.literal = into.literal || from.literal;
    into.real = into.real || from.real;
    into.array = into.array || from.array;
    into.vec = into.vec || from.vec;
    into.slice = into.slice || from.slice;
    into.places = into.places || from.places;
    into.plain = into.plain || from.plain;
    meet_plain(into, from.plain_type);
    const bool escaped = mismatch || into.escaped || from.escaped;
    const bool opaque = into.opaque || from.opaque;
    into.conflicts = into.conflicts || from.conflicts;
    into.texts_meet = into.texts_meet || from.texts_meet;
    if (into.texts_meet && is_text_type(into.type))
        into.type = TEXT;
    const std::optional<uint32_t> sources[] = {into.source, from.source};
    into.source = into.source ? into.source : from.source;
    if (!from.type.empty())
        learn(left, from.type);
    else
        check_number(left);
    classes_[left].meets = meets;
    if (mismatch || opaque) {
        // What was opaque already keeps the use that made it so.
        const void* why = !mismatch && into.opaque ? into.why : !mismatch && from.opaque ? from.why : cause_;
        const void* outer = std::exchange(cause_, why);
        classes_[left].opaque = false;
        escape_class(left);
        classes_[left].escaped = escaped;
        for (const uint32_t each : other_parts)
            escape_class(each);
        for (const auto& source : sources) {
            if (source)
                escape_class(*source);
        }
        cause_ = outer;
        return;
    }
    if (!other_parts.empty()) {
        const std::vector<uint32_t> parts = classes_[left].parts;
        for (size_t at = 0; at < parts.size(); ++at)
            merge(find(parts[at]), find(other_parts[at]));
    }
    if (sources[0] && sources[1])
        merge(find(*sources[0]), find(*sources[1]));
    fill(find(left));
}

void Terms::fill(uint32_t root) {
    const Class& found = classes_[root];
    if (!found.source || found.shape == Shape::Unknown)
        return;
    const uint32_t source = *found.source;
    classes_[root].source.reset();
    const Term made{.kind = Term::Var, .var = root};
    if (found.shape == Shape::Result && found.parts.size() == 2) {
        // A `collect` into `Result<C, E>` gathers items of `Result<T, E>`, and C collects the Ts.
        const Term ok{.kind = Term::Var, .var = found.parts[0]};
        const Term error{.kind = Term::Var, .var = found.parts[1]};
        const Term each = fresh();
        classes_[find(ok.var)].source = each.var;
        fill(find(ok.var));
        unify(shaped(Shape::Result, {each, error}), {.kind = Term::Var, .var = source});
        return;
    }
    unify(items(made), {.kind = Term::Var, .var = source});
}

bool Terms::is_number(Term term) {
    if (term.kind == Term::Known)
        return true;
    if (term.kind != Term::Var)
        return false;
    const Class& found = classes_[find(term.var)];
    return found.shape == Shape::Unknown && (found.literal || found.real || !found.type.empty()) &&
           !is_text_type(found.type);
}

Shape Terms::shape_of(Term term) {
    return term.kind == Term::Var ? classes_[find(term.var)].shape : Shape::Unknown;
}

Term Terms::holder(std::string_view name, Term inside) {
    // The name is kept as a view, so it is the table's own.
    const auto* own = std::ranges::find(HOLDER_NAMES, name);
    return shaped(Shape::Box, {inside}, own == std::end(HOLDER_NAMES) ? std::string_view() : *own);
}

Term Terms::derefed(Term term) {
    for (size_t depth = 0; shape_of(term) == Shape::Box && depth < 64; ++depth) {
        const Class& found = classes_[find(term.var)];
        if (!derefs(found.name))
            break;
        term = {.kind = Term::Var, .var = found.parts[0]};
    }
    return term;
}

namespace {

bool nests(Shape shape) {
    return shape == Shape::List || shape == Shape::Option || shape == Shape::Result || shape == Shape::Tuple;
}

} // namespace

// A search of the classes that nest, each entered once: a class met again while it is still open holds itself.
std::optional<Terms::Itself> Terms::holding_itself() {
    enum class Seen : uint8_t { No, Open, Done };
    std::vector<Seen> seen(classes_.size(), Seen::No);
    const auto nesting = [&](uint32_t var) {
        const Class& found = classes_[find(var)];
        return nests(found.shape) && !found.opaque;
    };
    for (uint32_t start = 0; start < classes_.size(); ++start) {
        if (find(start) != start || seen[start] != Seen::No || !nesting(start))
            continue;
        // Each open class with the next of its parts to enter.
        std::vector<std::pair<uint32_t, size_t>> path{{start, 0}};
        seen[start] = Seen::Open;
        while (!path.empty()) {
            auto& [at, next] = path.back();
            if (next == classes_[at].parts.size()) {
                seen[at] = Seen::Done;
                path.pop_back();
                continue;
            }
            const uint32_t part = find(classes_[at].parts[next++]);
            if (!nesting(part) || seen[part] == Seen::Done)
                continue;
            if (seen[part] == Seen::Open) {
                std::vector<uint32_t> within;
                Itself found{written(part, within), {}};
                const auto first = std::ranges::find(path, part, &std::pair<uint32_t, size_t>::first);
                const auto cycle = std::ranges::subrange(first, path.end()) | std::views::keys;
                for (uint32_t each = 0; each < classes_.size(); ++each) {
                    if (std::ranges::contains(cycle, find(each)))
                        found.made.push_back(classes_[each].made);
                }
                return found;
            }
            seen[part] = Seen::Open;
            path.emplace_back(part, 0);
        }
    }
    return std::nullopt;
}

std::string Terms::written_around(const Class& found, const std::string& parts) {
    switch (found.shape) {
    case Shape::List: return found.name.empty() ? "[" + parts + "]" : std::string(found.name) + "<" + parts + ">";
    case Shape::Option: return "Option<" + parts + ">";
    case Shape::Result: return "Result<" + parts + ">";
    case Shape::Tuple: return "(" + parts + (found.parts.size() == 1 ? ",)" : ")");
    default: return std::string(found.name) + "<" + parts + ">";
    }
}

// The class as a Rust type, with `…` where it holds one that it lies in and `_` for what is not known.
std::string Terms::written(uint32_t var, std::vector<uint32_t>& within) {
    var = find(var);
    if (std::ranges::contains(within, var))
        return "…";
    const Class& found = classes_[var];
    std::string parts;
    if (nests(found.shape)) {
        within.push_back(var);
        for (const uint32_t part : found.parts)
            parts += (parts.empty() ? "" : ", ") + written(part, within);
        within.pop_back();
    }
    switch (found.shape) {
    case Shape::List:
    case Shape::Option:
    case Shape::Result:
    case Shape::Tuple: return written_around(found, parts);
    case Shape::Record: return found.name.empty() ? "_" : std::string(found.name);
    case Shape::Box: {
        // As rustc writes a type of the library's, with the lifetime of a borrow's guard.
        const std::string_view name = found.name.empty() ? "Box" : found.name;
        const bool guard = name == "Ref" || name == "RefMut";
        return std::string(name) + (guard ? "<'_, " : "<") + written(found.parts[0], within) + ">";
    }
    default: return std::string(integer(var).empty() || integer(var) == TEXT ? "_" : integer(var));
    }
}

} // namespace kovra::zyl::compiler::terms
