// The integer type of a `let` that names none, inferred from the whole function as rustc infers it: from the value,
// and from every later use that ties it to a typed place (an assignment to or from one, an operator or a comparison
// with a typed operand, a typed parameter or field, the function's result, an index). A variable that is tied only to
// untyped literals is an `i32`, as Rust's default is. A use that this does not follow (a closure's argument, a
// generic parameter, an element of a list) leaves the variable untyped, so a guess never replaces Rust's type.
#include <array>
#include <ranges>

#include "base/scope.h"
#include "user/src/zyl/compiler/compiler.h"
#include "user/src/zyl/lexer.h"

namespace kovra::zyl::compiler {

using parser::Block;
using parser::Stmt;
using parser::Type;

namespace {

// What an expression's value tells of its integer type.
struct Term {
    enum Kind : uint8_t {
        Nothing, // no integer, or one that no use here ties to anything
        Literal, // an integer literal without a suffix, which takes the type of what it meets
        Known,   // of the type in `type`
        Var,     // that of the variables in class `var`
        List,    // a list or an array whose elements are of class `var`
        Opaque,  // an integer, or maybe one, of a type that is not worked out here
    };
    Kind kind = Nothing;
    std::string_view type{};
    uint32_t var = 0;
};

constexpr Term NOTHING{};
constexpr Term OPAQUE{.kind = Term::Opaque};

Term known(std::string_view type) {
    return type.empty() ? OPAQUE : Term{.kind = Term::Known, .type = type};
}

bool is_arithmetic(std::string_view op) {
    return op == "+" || op == "-" || op == "*" || op == "/" || op == "%" || op == "&" || op == "|" || op == "^";
}

bool is_comparison(std::string_view op) {
    return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

// Methods of every integer type whose result and arguments are of the receiver's type.
constexpr std::string_view SAME_TYPE_METHODS[] = {
    "wrapping_add", "wrapping_sub", "wrapping_mul", "saturating_add", "saturating_sub", "saturating_mul",
    "min",          "max",          "clamp",        "rem_euclid",     "div_euclid",     "abs",
    "wrapping_neg", "signum",       "pow",          "wrapping_pow",   "saturating_pow", "isqrt",
};

// Methods that do not tie the integer that they are called on to anything.
constexpr std::string_view FREE_METHODS[] = {"to_string",      "count_ones",  "count_zeros",   "leading_zeros", "len",
                                             "is_empty",       "sort",        "sort_unstable", "reverse",       "dedup",
                                             "trailing_zeros", "is_positive", "is_negative"};

// Macros whose arguments are only formatted.
constexpr std::string_view FORMATTING_MACROS[] = {"print",  "println", "eprint",        "eprintln",
                                                  "format", "write",   "writeln",       "panic",
                                                  "assert", "todo",    "unimplemented", "unreachable"};

} // namespace

class Inference {
public:
    Inference(const Compiler& compiler, const parser::Type* returns) : compiler_(compiler), returns_(returns) {}

    void parameter(const parser::Param& param) { bind(param.pat, known(integer_of(&param.ty)), &param.ty); }

    void self() { names_.back().push_back({"self", OPAQUE, nullptr}); }

    // The integer type of each variable that a `let` or a `for` binds.
    std::map<const Pat*, std::string_view> run(const Block& body) {
        tie(block(body), returns_);
        return solved(tracked_);
    }

    // The integer type of the elements of each list that a `let` binds.
    std::map<const Pat*, std::string_view> element_types() { return solved(tracked_lists_); }

private:
    // The name of an integer type, with i64 for the types that are one with it; empty for any other type.
    static std::string_view integer_named(std::string_view name) {
        if (name == "i64" || name == "isize")
            return "i64";
        return Compiler::integer_type_named(name);
    }

    // A `&mut` is a place of its own, which an integer type given to a variable would copy.
    static std::string_view integer_of(const Type* declared) {
        const auto* reference = declared ? declared->as<Type::Ref>() : nullptr;
        if (reference && reference->mutable_)
            return {};
        const auto* path = declared ? held(*declared).as<Type::Path>() : nullptr;
        return path && path->args.empty() ? integer_named(path->name) : std::string_view();
    }

    // A class that no use leaves open has its one type, or is an i32 when it met only untyped literals.
    std::map<const Pat*, std::string_view> solved(const std::vector<std::pair<const Pat*, uint32_t>>& bindings) {
        std::map<const Pat*, std::string_view> types;
        for (const auto& [pat, var] : bindings) {
            const Class& found = classes_[find(var)];
            if (found.conflicts || (found.type.empty() && (found.opaque || !found.literal)))
                continue;
            types[pat] = found.type.empty() ? "i32" : found.type;
        }
        return types;
    }

    struct Class {
        uint32_t parent;
        std::string_view type{};
        bool literal = false;
        bool opaque = false;
        bool conflicts = false;
    };
    struct Binding {
        std::string name;
        Term term;
        const Type* declared;
    };

    uint32_t find(uint32_t var) {
        while (classes_[var].parent != var)
            var = classes_[var].parent = classes_[classes_[var].parent].parent;
        return var;
    }

    Term fresh() {
        const auto var = static_cast<uint32_t>(classes_.size());
        classes_.push_back({.parent = var});
        return {.kind = Term::Var, .var = var};
    }

    void learn(Class& into, std::string_view type) {
        if (type.empty())
            into.opaque = true;
        else if (into.type.empty())
            into.type = type;
        else if (into.type != type)
            into.conflicts = true;
    }

    // The two are of one type.
    void unify(Term a, Term b) {
        if (a.kind == Term::List && b.kind == Term::List)
            return unify(element(a), element(b));
        if (a.kind == Term::List || b.kind == Term::List) {
            escape(a);
            escape(b);
            return;
        }
        if (a.kind != Term::Var)
            std::swap(a, b);
        if (a.kind != Term::Var)
            return;
        Class& left = classes_[find(a.var)];
        switch (b.kind) {
        case Term::Nothing:
        case Term::Opaque: left.opaque = true; return;
        case Term::Literal: left.literal = true; return;
        case Term::Known: learn(left, b.type); return;
        case Term::List:
        case Term::Var: break;
        }
        const uint32_t other = find(b.var);
        if (other == find(a.var))
            return;
        Class& right = classes_[other];
        right.parent = find(a.var);
        left.literal = left.literal || right.literal;
        left.opaque = left.opaque || right.opaque;
        left.conflicts = left.conflicts || right.conflicts;
        if (!right.type.empty())
            learn(left, right.type);
    }

    static Term element(Term list) { return {.kind = Term::Var, .var = list.var}; }

    // The value goes where its type is not followed.
    void escape(Term term) {
        if (term.kind == Term::Var || term.kind == Term::List)
            classes_[find(term.var)].opaque = true;
    }

    // A list of elements of one type.
    Term list_of(std::span<const Expr> elements) {
        const Term list{.kind = Term::List, .var = fresh().var};
        for (const Expr& each : elements)
            unify(element(list), value(each));
        return list;
    }

    // The value goes to a place of a declared type.
    void tie(Term term, const Type* declared) {
        const std::string_view type = integer_of(declared);
        if (term.kind == Term::List) {
            const Type* elements = declared ? element_of(held(*declared)) : nullptr;
            return elements ? tie(element(term), elements) : escape(term);
        }
        if (!type.empty())
            unify(term, known(type));
        else
            escape(term);
    }

    // The two are of one type, and the result of the operation is of it too.
    Term joined(Term a, Term b) {
        unify(a, b);
        if (a.kind == Term::Literal || a.kind == Term::Nothing)
            return b.kind == Term::Nothing ? a : b;
        return a;
    }

    void bind(const Pat& pat, Term term, const Type* declared = nullptr) {
        if (const auto* name = pat.as<Pat::Bind>()) {
            names_.back().push_back({name->name, term, declared});
            return;
        }
        escape(term);
        Names bound;
        pat_names(pat, bound);
        for (const std::string& name : bound)
            names_.back().push_back({name, OPAQUE, nullptr});
    }

    const Binding* lookup(std::string_view name) const {
        for (const auto& scope : std::views::reverse(names_)) {
            for (const Binding& binding : std::views::reverse(scope)) {
                if (binding.name == name)
                    return &binding;
            }
        }
        return nullptr;
    }

    void open() { names_.emplace_back(); }
    void close() { names_.pop_back(); }

    Term block(const Block& body) {
        open();
        const base::OnExit leave{[&] { close(); }};
        for (const Stmt& stmt : body.stmts) {
            if (const auto* let = stmt.as<Stmt::Let>())
                this->let(*let);
            else if (const auto* plain = stmt.as<Stmt::Expr>())
                value(plain->expr);
        }
        return body.tail ? value(*body.tail) : NOTHING;
    }

    void let(const Stmt::Let& let) {
        const Type* declared = let.ty ? &*let.ty : nullptr;
        const Term init = let.init ? value(*let.init) : NOTHING;
        if (let.else_block)
            block(*let.else_block);
        if (declared) {
            tie(init, declared);
            bind(let.pat, known(integer_of(declared)), declared);
            return;
        }
        if (!let.pat.is<Pat::Bind>() || !let.init)
            return bind(let.pat, let.init ? init : OPAQUE);
        if (init.kind == Term::List) {
            tracked_lists_.emplace_back(&let.pat, init.var);
            return bind(let.pat, init);
        }
        const Term var = fresh();
        unify(var, init);
        tracked_.emplace_back(&let.pat, var.var);
        bind(let.pat, var);
    }

    // The value of each, none of which is followed.
    void escape_all(std::span<const Expr> list) {
        for (const Expr& each : list)
            escape(value(each));
    }

    const Type* declared_type_of(const Expr& place) const {
        if (const std::string* name = place.plain_name()) {
            const Binding* binding = lookup(*name);
            return binding ? binding->declared : nullptr;
        }
        if (const auto* member = place.as<Expr::Field>())
            return compiler_.field_type(member->name);
        return nullptr;
    }

    Term value(const Expr& expr) {
        return std::visit([&](const auto& form) { return of(form); }, expr.form);
    }

    Term of(const Expr::Int& literal) {
        if (literal.suffix.empty())
            return {.kind = Term::Literal};
        return known(literal.suffix == lexer::BEYOND_I64 ? "u64" : integer_named(literal.suffix));
    }
    Term of(const Expr::Float&) { return NOTHING; }
    Term of(const Expr::Str&) { return NOTHING; }
    Term of(const Expr::Char&) { return NOTHING; }
    Term of(const Expr::Bool&) { return NOTHING; }
    Term of(const Expr::Unit&) { return NOTHING; }
    Term of(const Expr::Continue&) { return NOTHING; }

    Term of(const Expr::Path& path) {
        if (path.segments.size() == 1) {
            const Binding* binding = lookup(path.segments.front());
            return binding ? binding->term : OPAQUE;
        }
        if (path.segments.size() == 2 && (path.segments[1] == "MAX" || path.segments[1] == "MIN"))
            return known(integer_named(path.segments[0]));
        return OPAQUE;
    }

    Term of(const Expr::Call& call) {
        const auto* callee = call.callee->as<Expr::Path>();
        const Binding* local = callee && callee->segments.size() == 1 ? lookup(callee->segments.front()) : nullptr;
        if (!callee || local) {
            if (!callee)
                escape(value(*call.callee));
            escape_all(call.args);
            return OPAQUE;
        }
        const Segments path = compiler_.resolve_self(callee->segments);
        if (const auto function = compiler_.find_function(segs(path))) {
            const auto parameters = compiler_.parameter_types.find(*function);
            for (size_t at = 0; at < call.args.size(); ++at) {
                const Type* declared = parameters != compiler_.parameter_types.end() && at < parameters->second.size()
                                           ? parameters->second[at]
                                           : nullptr;
                tie(value(call.args[at]), declared);
            }
            const auto result = compiler_.result_types.find(*function);
            return result == compiler_.result_types.end() ? OPAQUE : known(integer_of(result->second));
        }
        const std::vector<Type>* fields = nullptr;
        if (const Compiler::StructInfo* record = compiler_.find_struct(path))
            fields = record->field_types;
        else if (const auto variant = compiler_.resolve_variant(path))
            fields = variant->field_types;
        for (size_t at = 0; at < call.args.size(); ++at)
            tie(value(call.args[at]), fields && at < fields->size() ? &(*fields)[at] : nullptr);
        return OPAQUE;
    }

    Term of(const Expr::MethodCall& call) {
        const Term receiver = value(*call.receiver);
        if (std::ranges::contains(SAME_TYPE_METHODS, call.method)) {
            for (const Expr& argument : call.args)
                unify(call.method.ends_with("pow") ? known("u32") : receiver, value(argument));
            return receiver.kind == Term::Literal ? OPAQUE : receiver;
        }
        if (std::ranges::contains(FREE_METHODS, call.method) && call.args.empty())
            return NOTHING;
        if (call.method == "clone" || call.method == "to_vec" || call.method == "to_owned")
            return call.args.empty() ? receiver : OPAQUE;
        if (receiver.kind == Term::List) {
            if ((call.method == "push" && call.args.size() == 1) ||
                (call.method == "insert" && call.args.size() == 2)) {
                if (call.args.size() == 2)
                    unify(value(call.args.front()), known("usize"));
                unify(element(receiver), value(call.args.back()));
                return NOTHING;
            }
            if ((call.method == "pop" || call.method == "swap" || call.method == "truncate") && call.args.size() < 3) {
                for (const Expr& argument : call.args)
                    unify(value(argument), known("usize"));
                if (call.method != "pop")
                    return NOTHING;
            }
        }
        escape(receiver);
        const Type* elements = element_in(declared_type_of(*call.receiver));
        if (elements && (call.method == "push" || call.method == "contains") && call.args.size() == 1) {
            tie(value(call.args.front()), elements);
            return NOTHING;
        }
        escape_all(call.args);
        return known(compiler_.library_result(call.method));
    }

    Term of(const Expr::Field& member) {
        escape(value(*member.base));
        return known(integer_of(compiler_.field_type(member.name)));
    }

    Term of(const Expr::Index& element) {
        const Type* declared = declared_type_of(*element.base);
        const Term base = value(*element.base);
        if (base.kind != Term::List)
            escape(base);
        if (const auto* range = element.index->as<Expr::Range>()) {
            for (const auto* end : {&range->start, &range->end}) {
                if (*end)
                    unify(value(**end), known("usize"));
            }
            return NOTHING;
        }
        // A map is indexed by a reference, a list by a usize.
        if (const auto* unary = element.index->as<Expr::Unary>(); unary && unary->op.starts_with('&'))
            escape(value(*element.index));
        else
            unify(value(*element.index), known("usize"));
        return base.kind == Term::List ? this->element(base) : known(integer_of(element_in(declared)));
    }

    // A reference is not followed: a variable that holds one must stay a reference.
    Term of(const Expr::Unary& unary) {
        const Term operand = value(*unary.operand);
        if (unary.op == "-" || unary.op == "!")
            return operand;
        escape(operand);
        return OPAQUE;
    }

    Term of(const Expr::Binary& binary) {
        const Term left = value(*binary.lhs);
        const Term right = value(*binary.rhs);
        if (binary.op == "<<" || binary.op == ">>")
            return left;
        if (is_arithmetic(binary.op))
            return joined(left, right);
        if (is_comparison(binary.op))
            unify(left, right);
        return NOTHING;
    }

    Term of(const Expr::Assign& assign) {
        const Term target = value(*assign.target);
        const Term assigned = value(*assign.value);
        if (assign.op == "<<=" || assign.op == ">>=")
            return NOTHING;
        if (target.kind == Term::Opaque && assign.target->is<Expr::Index, Expr::Field>())
            escape(assigned);
        else
            unify(target, assigned);
        return NOTHING;
    }

    Term branches(std::span<const Term> results) {
        Term whole = NOTHING;
        for (const Term& each : results)
            whole = whole.kind == Term::Nothing ? each : joined(whole, each);
        return whole;
    }

    Term of(const Expr::If& branch) {
        escape(value(*branch.cond));
        const Term then = block(branch.then_block);
        const Term otherwise = branch.else_branch ? value(*branch.else_branch) : NOTHING;
        return branches(std::array{then, otherwise});
    }

    Term of(const Expr::IfLet& branch) {
        escape(value(*branch.scrutinee));
        open();
        bind(*branch.pat, OPAQUE);
        const Term then = block(branch.then_block);
        close();
        const Term otherwise = branch.else_branch ? value(*branch.else_branch) : NOTHING;
        return branches(std::array{then, otherwise});
    }

    Term of(const Expr::Match& choice) {
        escape(value(*choice.scrutinee));
        std::vector<Term> results;
        for (const Expr::Arm& arm : choice.arms) {
            open();
            bind(arm.pat, OPAQUE);
            if (arm.guard)
                escape(value(*arm.guard));
            results.push_back(value(arm.body));
            close();
        }
        return branches(results);
    }

    Term of(const Expr::Block& inner) { return block(inner.block); }

    Term of(const Expr::Loop& loop) {
        escape(block(loop.body));
        return OPAQUE;
    }

    Term of(const Expr::While& loop) {
        escape(value(*loop.cond));
        escape(block(loop.body));
        return NOTHING;
    }

    Term of(const Expr::WhileLet& loop) {
        escape(value(*loop.scrutinee));
        open();
        bind(*loop.pat, OPAQUE);
        escape(block(loop.body));
        close();
        return NOTHING;
    }

    // A loop over a range binds the type of its ends.
    Term of(const Expr::For& loop) {
        const auto* range = loop.iter->as<Expr::Range>();
        Term element = OPAQUE;
        if (range && range->start && loop.pat->is<Pat::Bind>()) {
            element = fresh();
            unify(element, value(*range->start));
            if (range->end)
                unify(element, value(*range->end));
            tracked_.emplace_back(&*loop.pat, element.var);
        } else if (const Term list = listed(*loop.iter); list.kind == Term::List && loop.pat->is<Pat::Bind>()) {
            element = this->element(list);
        } else {
            escape(value(*loop.iter));
        }
        open();
        bind(*loop.pat, element);
        escape(block(loop.body));
        close();
        return NOTHING;
    }

    // The list that a loop walks: `v`, `&v`, `&mut v`, `v.iter()` or `v.iter_mut()`.
    Term listed(const Expr& iterated) {
        const Expr* walked = &iterated;
        if (const auto* unary = walked->as<Expr::Unary>(); unary && unary->op.starts_with('&'))
            walked = &*unary->operand;
        else if (const auto* call = walked->as<Expr::MethodCall>();
                 call && call->args.empty() && (call->method == "iter" || call->method == "iter_mut"))
            walked = &*call->receiver;
        if (!walked->plain_name())
            return NOTHING;
        const Binding* binding = lookup(*walked->plain_name());
        return binding && binding->term.kind == Term::List ? binding->term : NOTHING;
    }

    Term of(const Expr::Break& leave) {
        if (leave.value)
            escape(value(*leave.value));
        return NOTHING;
    }

    Term of(const Expr::Return& leave) {
        if (leave.value)
            tie(value(*leave.value), returns_);
        return NOTHING;
    }

    Term of(const Expr::Range& range) {
        const Term start = range.start ? value(*range.start) : NOTHING;
        const Term end = range.end ? value(*range.end) : NOTHING;
        escape(start);
        escape(end);
        return OPAQUE;
    }

    Term of(const Expr::StructLit& literal) {
        for (const Expr::NamedField& field : literal.fields)
            tie(value(field.value), compiler_.field_type(field.name));
        if (literal.base)
            escape(value(*literal.base));
        return OPAQUE;
    }

    Term of(const Expr::Tuple& tuple) {
        escape_all(tuple.elems);
        return OPAQUE;
    }

    Term of(const Expr::Array& array) { return list_of(array.elems); }

    Term of(const Expr::Repeat& repeat) {
        unify(value(*repeat.count), known("usize"));
        return list_of(std::span(&*repeat.value, 1));
    }

    Term of(const Expr::Macro& macro) {
        if (std::ranges::contains(FORMATTING_MACROS, macro.name)) {
            for (const Expr& argument : macro.args)
                value(argument);
            return NOTHING;
        }
        if ((macro.name == "assert_eq" || macro.name == "assert_ne") && macro.args.size() >= 2) {
            unify(value(macro.args[0]), value(macro.args[1]));
            for (const Expr& argument : std::span(macro.args).subspan(2))
                value(argument);
            return NOTHING;
        }
        if (macro.name == "vec")
            return macro.repeats ? value(macro.args.front()) : list_of(macro.args);
        escape_all(macro.args);
        return OPAQUE;
    }

    Term of(const Expr::Closure& closure) {
        open();
        for (size_t at = 0; at < closure.params.size(); ++at) {
            const Type* declared =
                at < closure.param_types.size() && closure.param_types[at] ? &*closure.param_types[at] : nullptr;
            bind(closure.params[at], known(integer_of(declared)), declared);
        }
        const Type* outer = std::exchange(returns_, closure.ret ? &*closure.ret : nullptr);
        tie(value(*closure.body), returns_);
        returns_ = outer;
        close();
        return OPAQUE;
    }

    Term of(const Expr::Cast& cast) {
        value(*cast.expr);
        return known(integer_of(&cast.ty));
    }

    Term of(const Expr::Try& attempt) {
        escape(value(*attempt.expr));
        return OPAQUE;
    }

    static const Type* element_in(const Type* type) { return type ? element_of(*type) : nullptr; }

    const Compiler& compiler_;
    const Type* returns_;
    std::vector<Class> classes_;
    std::vector<std::vector<Binding>> names_{1};
    std::vector<std::pair<const Pat*, uint32_t>> tracked_;
    std::vector<std::pair<const Pat*, uint32_t>> tracked_lists_;
};

void Compiler::infer_lets(const parser::Func& func) {
    Inference inference(*this, func.ret ? &*func.ret : nullptr);
    if (func.has_self)
        inference.self();
    for (const parser::Param& param : func.params)
        inference.parameter(param);
    inferred = inference.run(func.body);
    inferred_elements = inference.element_types();
}

const Type* Compiler::inferred_type(const Pat& pat) {
    if (const auto found = inferred.find(&pat); found != inferred.end())
        return integer_type_node(found->second);
    const auto found = inferred_elements.find(&pat);
    return found == inferred_elements.end() ? nullptr : list_type_node(found->second);
}

} // namespace kovra::zyl::compiler
