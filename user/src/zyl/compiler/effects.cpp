// Whether the program could see the calls of a closure: one that prints, reads input, calls `kovra::`, changes a
// `Cell` or `RefCell`, or assigns to or changes what it captures, or that calls one of the program's functions that
// does any of those. The library's sorts need to know: past the length where their calls are Rust's, a sort whose
// calls could be seen stops, where one whose calls cannot be seen sorts as it will (see `vm/sorts.cpp`). So do the
// BTree kinds past one node of Rust's tree, by the list of the program's comparisons whose calls could be seen.
//
// What is found goes by name, as the rest of the compiler's scans do: a method of the program's is taken to be
// seen when any type's method of that name is.
#include <algorithm>

#include "base/format.h"
#include "base/text.h"
#include "user/src/zyl/compiler/compiler.h"

namespace kovra::zyl::compiler {
namespace {

using parser::Block;
using parser::Stmt;

constexpr std::string_view PRINTS = "yazdırıyor";

// The methods of a `Cell` and a `RefCell` that change what they hold, through a `&` too.
constexpr std::string_view CELL_CHANGES[] = {"set", "replace", "replace_with", "update", "borrow_mut", "take", "swap"};

// The sorts whose closures or elements' own `lt` or `partial_cmp` run past where their calls are Rust's.
constexpr std::string_view CLOSURE_SORTS[] = {"sort_by", "sort_unstable_by", "sort_by_key", "sort_unstable_by_key"};
constexpr std::string_view KEY_SORTS[] = {"sort_by_key", "sort_unstable_by_key", "sort_by_cached_key"};
constexpr std::string_view ORD_SORTS[] = {"sort", "sort_unstable"};

// The name of the variable that a place or a call's receiver starts from; empty for any other start.
std::string_view root_name(const Expr& expr) {
    if (const std::string* name = expr.plain_name())
        return *name;
    if (const auto* field = expr.as<Expr::Field>())
        return root_name(*field->base);
    if (const auto* element = expr.as<Expr::Index>())
        return root_name(*element->base);
    if (const auto* unary = expr.as<Expr::Unary>(); unary && unary->op == "*")
        return root_name(*unary->operand);
    if (const auto* call = expr.as<Expr::MethodCall>())
        return root_name(*call->receiver);
    return {};
}

std::string joined(const parser::Segments& segments) {
    std::string text;
    for (const std::string& segment : segments)
        text += (text.empty() ? "" : "::") + segment;
    return text;
}

// The blocks that an expression holds itself, whose statements the walk of expressions does not show as such.
std::vector<const Block*> blocks_of(const Expr& expr) {
    if (const auto* block = expr.as<Expr::Block>())
        return {&block->block};
    if (const auto* branch = expr.as<Expr::If>())
        return {&branch->then_block};
    if (const auto* branch = expr.as<Expr::IfLet>())
        return {&branch->then_block};
    if (const auto* loop = expr.as<Expr::Loop>())
        return {&loop->body};
    if (const auto* loop = expr.as<Expr::While>())
        return {&loop->body};
    if (const auto* loop = expr.as<Expr::WhileLet>())
        return {&loop->body};
    if (const auto* loop = expr.as<Expr::For>())
        return {&loop->body};
    return {};
}

// What a body does that can be seen, and the calls whose effects decide the rest.
struct Scan {
    Names bound;      // inside the body: by its `let`s, patterns and inner closures' parameters
    Names given;      // its parameters, `self` included
    bool closure;     // a closure, whose captures are the names of the function around it that it does not bind
    std::string seen; // why, where it does something seen itself
    std::vector<std::string> callees; // the program's functions by their path, and methods as ".name"
    std::vector<std::string> called;  // captured names that it calls, whose closures are not known here
    std::vector<const parser::Func*> nested;

    void note(std::string why) {
        if (seen.empty())
            seen = std::move(why);
    }

    void bind_block(const Block& block) {
        for (const Stmt& stmt : block.stmts) {
            if (const auto* let = stmt.as<Stmt::Let>())
                pat_names(let->pat, bound);
            else if (const auto* declared = stmt.as<Stmt::Fn>())
                nested.push_back(&*declared->func);
        }
    }

    void bind(const Expr& expr) {
        for (const Block* block : blocks_of(expr))
            bind_block(*block);
        if (const auto* branch = expr.as<Expr::IfLet>())
            pat_names(*branch->pat, bound);
        else if (const auto* loop = expr.as<Expr::WhileLet>())
            pat_names(*loop->pat, bound);
        else if (const auto* loop = expr.as<Expr::For>())
            pat_names(*loop->pat, bound);
        else if (const auto* choice = expr.as<Expr::Match>())
            for (const Expr::Arm& arm : choice->arms)
                pat_names(arm.pat, bound);
        else if (const auto* inner = expr.as<Expr::Closure>())
            for (const Pat& param : inner->params)
                pat_names(param, bound);
    }

    // What a closure captures and changes: a name that neither it binds nor is its parameter.
    bool captured(std::string_view name) const {
        return closure && !name.empty() && !bound.contains(name) && !given.contains(name);
    }

    void changes(std::string_view name) {
        if (captured(name))
            note(base::format("yakaladığı '{}' değerini değiştiriyor", name));
    }

    void look(const Expr& expr, const Names& changing_methods) {
        if (const auto* assign = expr.as<Expr::Assign>())
            changes(root_name(*assign->target));
        else if (const auto* unary = expr.as<Expr::Unary>(); unary && unary->op == "&mut")
            changes(root_name(*unary->operand));
        else if (const auto* call = expr.as<Expr::MethodCall>())
            method(*call, changing_methods);
        else if (const auto* call = expr.as<Expr::Call>())
            function(*call);
        else if (const auto* macro = expr.as<Expr::Macro>())
            this->macro(*macro);
    }

    void method(const Expr::MethodCall& call, const Names& changing_methods) {
        const std::string_view root = root_name(*call.receiver);
        const bool outside = !root.empty() && !bound.contains(root);
        if (outside && std::ranges::contains(CELL_CHANGES, call.method))
            note("bir Cell ya da RefCell değiştiriyor");
        if (changes_receiver(call.method) || changing_methods.contains(call.method))
            changes(root);
        callees.push_back("." + call.method);
    }

    void function(const Expr::Call& call) {
        const auto* path = call.callee->as<Expr::Path>();
        if (!path)
            return;
        const parser::Segments& segments = path->segments;
        if (segments.front() == "kovra")
            note("kovra:: işlevi çağırıyor");
        else if (std::ranges::contains(segments, "stdin"))
            note("girdi okuyor");
        else if (std::ranges::contains(segments, "stdout") || std::ranges::contains(segments, "stderr"))
            note(std::string(PRINTS));
        if (segments.size() == 2 && segments.front() == "Self")
            callees.push_back("." + segments.back());
        else
            callees.push_back(joined(segments));
        if (segments.size() == 1 && captured(segments.front()))
            called.push_back(segments.front());
    }

    void macro(const Expr::Macro& macro) {
        constexpr std::string_view PRINTERS[] = {"print", "println", "eprint", "eprintln", "dbg"};
        if (std::ranges::contains(PRINTERS, macro.name))
            note(std::string(PRINTS));
        if ((macro.name == "write" || macro.name == "writeln") && !macro.args.empty())
            changes(root_name(macro.args.front()));
    }

    void walk(const Expr& body, const Names& changing_methods) {
        visit(body, [&](const Expr& expr) { bind(expr); });
        visit(body, [&](const Expr& expr) { look(expr, changing_methods); });
    }

    void walk(const Block& body, const Names& changing_methods) {
        bind_block(body);
        visit_block(body, [&](const Expr& expr) { bind(expr); });
        visit_block(body, [&](const Expr& expr) { look(expr, changing_methods); });
    }
};

} // namespace

const std::string* SeenCalls::of(std::string_view callee) const {
    const bool method = callee.starts_with('.');
    const ByName<std::string>& table = method ? methods : functions;
    const auto found = table.find(method ? callee.substr(1) : callee);
    return found == table.end() ? nullptr : &found->second;
}

void Compiler::learn_seen_calls() {
    struct Learned {
        std::string name;
        bool method;
        Scan scan;
    };
    std::vector<Learned> learned;
    for (const auto& [name, self_param] : own_methods) {
        if (self_param == parser::Func::SelfParam::MutRef)
            seen_calls.changing_methods.insert(name.substr(name.rfind(':') + 1));
    }
    const auto learn = [&](this const auto& learn, std::string name, const parser::Func& func, bool method) -> void {
        Scan scan{.closure = false};
        if (func.has_self)
            scan.given.insert("self");
        for (const parser::Param& param : func.params)
            pat_names(param.pat, scan.given);
        scan.walk(func.body, seen_calls.changing_methods);
        for (const parser::Func* nested : scan.nested)
            learn(nested->name, *nested, false);
        learned.push_back({std::move(name), method, std::move(scan)});
    };
    for (const Pending& waiting : pending)
        learn(program.funcs[waiting.index].name, waiting.func, waiting.func.has_self);

    // What a function calls that is seen makes its own calls seen, until nothing more is learned.
    for (bool more = true; more;) {
        more = false;
        for (Learned& each : learned) {
            for (const std::string& callee : each.scan.callees) {
                if (const std::string* why = seen_calls.of(callee); why && each.scan.seen.empty())
                    each.scan.note(*why);
            }
            if (each.scan.seen.empty() || seen_calls.functions.contains(each.name))
                continue;
            const std::string why =
                each.scan.seen.starts_with('\'') ? each.scan.seen : base::format("'{}' {}", each.name, each.scan.seen);
            seen_calls.functions.emplace(each.name, why);
            if (each.method)
                seen_calls.methods.emplace(each.name.substr(each.name.rfind(':') + 1), why);
            more = true;
        }
    }
}

// The program's own comparisons whose calls could be seen, for the machine's doors that cannot make Rust's calls.
void Compiler::list_seen_comparisons() {
    for (const code::Method& method : program.methods) {
        const auto own = base::split_once(method.method, "::");
        if (!own || !code::is_comparison_trait(own->first))
            continue;
        if (const auto found = seen_calls.functions.find(program.funcs[method.func].name);
            found != seen_calls.functions.end())
            program.seen.push_back({method.func, found->second});
    }
}

// Why the calls of a closure given to a call could be seen, or nothing.
std::string Compiler::seen_closure(const Expr& given) const {
    if (const auto* path = given.as<Expr::Path>()) {
        const std::string name = joined(path->segments);
        if (const std::string* why = seen_calls.of(name))
            return *why;
        if (path->segments.size() == 1 && lookup(name))
            return base::format("'{}' kapanışının ne yaptığı çağrıda görülmüyor", name);
        return {};
    }
    const auto* closure = given.as<Expr::Closure>();
    if (!closure)
        return "kapanışın ne yaptığı çağrıda görülmüyor";

    Scan scan{.closure = true};
    for (const Pat& param : closure->params)
        pat_names(param, scan.given);
    scan.walk(*closure->body, seen_calls.changing_methods);
    if (!scan.seen.empty())
        return "kapanış " + scan.seen;
    for (const std::string& callee : scan.callees) {
        if (const std::string* why = seen_calls.of(callee))
            return *why;
    }
    for (const std::string& name : scan.called) {
        if (lookup(name))
            return base::format("kapanış yakaladığı '{}' kapanışını çağırıyor", name);
    }
    return {};
}

// A sort whose calls could be seen is told so in its hint: after a '!', why its closure's could be; else after a '?',
// a line of the method and why for each type's own `lt` or `partial_cmp` whose calls could be (the sorts ask `lt`,
// which is `partial_cmp` unless the type writes it, and a tuple's parts but the last `partial_cmp`), which the
// machine matches with the types of what it compares. Neither begins a type's name.
std::string Compiler::sort_hint(const Expr::MethodCall& call) const {
    if (std::ranges::contains(CLOSURE_SORTS, call.method) && call.args.size() == 1) {
        if (const std::string why = seen_closure(call.args.front()); !why.empty())
            return "!" + why;
    }
    const bool by_ord = std::ranges::contains(ORD_SORTS, call.method) && call.args.empty();
    if (!by_ord && !std::ranges::contains(KEY_SORTS, call.method))
        return {};
    std::string types;
    for (const auto& [name, why] : seen_calls.functions) {
        if (const auto own = base::rsplit_once(name, "::");
            own && (own->second == "partial_cmp" || own->second == "lt"))
            types += base::format("{}{}\t{}", types.empty() ? "?" : "\n", name, why);
    }
    return types;
}

} // namespace kovra::zyl::compiler
