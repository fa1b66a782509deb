// Which bindings without `mut` are given a value twice. A `let x;` may be assigned once on every path, as rustc allows
// it; an assignment that some path reaches after another (two in a row, one in a loop that goes round again, one after
// a branch that assigned) is refused. The walk follows the paths as rustc does: a `return`, `break`, `continue`,
// `panic!` or a call of a function that returns `!` ends one, and a loop is walked again until what may be assigned at
// its start no longer grows. A closure is walked where it is written, as a body of its own: it may not assign a
// `let x;` of the function around it that some path leaves without a value there, `mut` or not (and one without `mut`
// not at all, which the compiler refuses as it refuses any change of such a capture).
#include <algorithm>
#include <ranges>
#include <set>

#include "base/scope.h"
#include "user/src/zyl/compiler/names.h"

namespace kovra::zyl::compiler {
namespace {

using parser::Block;
using parser::Stmt;

constexpr std::string_view DIVERGING_MACROS[] = {"panic", "unreachable", "todo", "unimplemented"};
constexpr std::string_view DIVERGING_FUNCTIONS[] = {"exit", "abort"}; // of `process`

// Loops inside loops are each walked until they settle; past this many walks the check gives up and lets it pass.
constexpr size_t MAX_WALKS = 10'000;

// The bindings that may already hold a value where the walk stands, those that surely do, or none when no path
// reaches there.
struct Paths {
    std::set<size_t> assigned;
    std::set<size_t> surely;
    bool reached = true;

    void join(const Paths& other) {
        if (!other.reached)
            return;
        if (!reached) {
            *this = other;
            return;
        }
        assigned.insert(other.assigned.begin(), other.assigned.end());
        std::erase_if(surely, [&](size_t bound) { return !other.surely.contains(bound); });
    }

    bool operator==(const Paths&) const = default;
};

struct LoopPaths {
    const parser::Label* label;
    Paths breaks{.reached = false};
    Paths continues{.reached = false};
};

class Walk {
public:
    explicit Walk(const Names& diverging) : diverging_(diverging) {}

    std::optional<TwiceAssigned> found;
    bool given_up = false;

    void block(const Block& body) {
        const size_t outer = scope_.size();
        for (const Stmt& stmt : body.stmts)
            statement(stmt);
        if (body.tail)
            expr(*body.tail);
        scope_.resize(outer);
    }

private:
    // What a name stands for: a `let x;` (its number, and whether it is `mut`), or anything else.
    static constexpr size_t OTHER = SIZE_MAX;
    struct Bound {
        std::string name;
        size_t number;
        bool mutable_ = false;
    };

    void statement(const Stmt& stmt) {
        if (const auto* plain = stmt.as<Stmt::Expr>()) {
            expr(plain->expr);
            return;
        }
        const auto* let = stmt.as<Stmt::Let>();
        if (!let)
            return; // a nested `fn` is checked on its own
        if (let->init)
            expr(*let->init);
        if (let->else_block) {
            const Paths before = paths_;
            block(*let->else_block); // which cannot end but by leaving
            paths_ = before;
        }
        if (let->init || !(let->pat.is<Pat::Bind>() || let->pat.is<Pat::Tuple>())) {
            bind_names(let->pat);
            return;
        }
        // Each name is known by where its pattern stands, so that a loop walked again meets the same binding, which
        // starts empty.
        binds_later(let->pat);
    }

    void binds_later(const Pat& pat) {
        if (const auto* parts = pat.as<Pat::Tuple>()) {
            for (const Pat& part : parts->elems)
                binds_later(part);
            return;
        }
        const auto* bind = pat.as<Pat::Bind>();
        if (!bind) {
            bind_names(pat);
            return;
        }
        const auto number = reinterpret_cast<size_t>(&pat);
        scope_.push_back({bind->name, number, bind->mutable_});
        paths_.assigned.erase(number);
        paths_.surely.erase(number);
    }

    void bind_names(const Pat& pat) {
        Names names;
        pat_names(pat, names);
        for (const std::string& name : names)
            scope_.push_back({name, OTHER});
    }

    const Bound* binding(std::string_view name) const {
        const auto found = std::ranges::find(std::views::reverse(scope_), name, &Bound::name);
        return found == scope_.rend() ? nullptr : &*found;
    }

    // Whether a closure written here would assign a `let x;` of a function around it that may hold no value yet.
    bool without_value(std::string_view name) const {
        if (const Bound* bound = binding(name))
            return bound->number != OTHER && paths_.reached && !paths_.surely.contains(bound->number);
        return outer_ && outer_->without_value(name);
    }

    void assign(const Expr::Assign& node) {
        expr(*node.value);
        const std::string* name = node.target->plain_name();
        const Bound* bound = name ? binding(*name) : nullptr;
        if (name && !bound && outer_ && outer_->without_value(*name) && paths_.reached && !found)
            found = TwiceAssigned{*name, node.line, true};
        if (!bound || bound->number == OTHER) {
            expr(*node.target);
            return;
        }
        if (!paths_.reached)
            return;
        // A compound assignment reads it first, which rustc refuses whether or not it holds a value.
        if (!bound->mutable_ && (node.op != "=" || paths_.assigned.contains(bound->number)) && !found)
            found = TwiceAssigned{*name, node.line};
        paths_.assigned.insert(bound->number);
        paths_.surely.insert(bound->number);
    }

    void closure(const Expr::Closure& node) {
        Walk inner(diverging_);
        inner.outer_ = this;
        for (const Pat& param : node.params)
            inner.bind_names(param);
        inner.expr(*node.body);
        if (!found)
            found = inner.found;
        given_up = given_up || inner.given_up;
    }

    // Walks one of several ways from `start`, and joins where it ends to `end`.
    template <typename Way>
    void branch(const Paths& start, Paths& end, Way way) {
        paths_ = start;
        way();
        end.join(paths_);
    }

    // The two ways of an `if` or `if let`, which meet after it.
    template <typename Then>
    void either(Then then, const parser::Box<Expr>& otherwise) {
        const Paths start = paths_;
        Paths end{.reached = false};
        branch(start, end, then);
        branch(start, end, [&] {
            if (otherwise)
                expr(*otherwise);
        });
        paths_ = end;
    }

    // The body runs from `start` and again from wherever it goes round; `round` is what reaches its next turn.
    template <typename Turn>
    LoopPaths repeat(const parser::Label& label, Turn turn) {
        Paths start = paths_;
        for (;;) {
            loops_.push_back({&label});
            paths_ = start;
            turn();
            LoopPaths done = std::move(loops_.back());
            loops_.pop_back();
            Paths next = start;
            next.join(paths_);
            next.join(done.continues);
            if (next == start || ++walks_ > MAX_WALKS || found) {
                given_up = given_up || walks_ > MAX_WALKS;
                paths_ = next;
                return done;
            }
            start = std::move(next);
        }
    }

    LoopPaths* loop_named(const parser::Label& label) {
        for (auto each = loops_.rbegin(); each != loops_.rend(); ++each) {
            if (!label || *each->label == label)
                return &*each;
        }
        return nullptr;
    }

    bool diverges(const Expr::Call& call) const {
        const auto* path = call.callee->as<Expr::Path>();
        if (!path || path->segments.empty())
            return false;
        const std::string& last = path->segments.back();
        return diverging_.contains(last) ||
               (path->segments.size() >= 2 && path->segments[path->segments.size() - 2] == "process" &&
                std::ranges::contains(DIVERGING_FUNCTIONS, last));
    }

    void expr(const Expr& node) {
        std::visit(base::Overloaded{
                       [&](const Expr::Assign& each) { assign(each); },
                       [&](const Expr::If& each) {
                           expr(*each.cond);
                           either([&] { block(each.then_block); }, each.else_branch);
                       },
                       [&](const Expr::IfLet& each) {
                           expr(*each.scrutinee);
                           either([&] { scoped(*each.pat, [&] { block(each.then_block); }); }, each.else_branch);
                       },
                       [&](const Expr::Match& each) {
                           expr(*each.scrutinee);
                           Paths start = paths_;
                           Paths end{.reached = false};
                           for (const Expr::Arm& arm : each.arms) {
                               branch(start, end, [&] {
                                   scoped(arm.pat, [&] {
                                       if (arm.guard) {
                                           expr(*arm.guard);
                                           start.join(paths_); // a guard that fails goes on to the next arm
                                       }
                                       expr(arm.body);
                                   });
                               });
                           }
                           paths_ = end;
                       },
                       [&](const Expr::Binary& each) {
                           expr(*each.lhs);
                           if (each.op != "&&" && each.op != "||") {
                               expr(*each.rhs);
                               return;
                           }
                           const Paths start = paths_;
                           expr(*each.rhs);
                           paths_.join(start);
                       },
                       [&](const Expr::Block& each) { block(each.block); },
                       [&](const Expr::Loop& each) {
                           const LoopPaths done = repeat(each.label, [&] { block(each.body); });
                           paths_ = done.breaks;
                       },
                       [&](const Expr::While& each) {
                           Paths ended{.reached = false};
                           const LoopPaths done = repeat(each.label, [&] {
                               expr(*each.cond);
                               ended.join(paths_);
                               block(each.body);
                           });
                           paths_ = ended;
                           paths_.join(done.breaks);
                       },
                       [&](const Expr::WhileLet& each) {
                           Paths ended{.reached = false};
                           const LoopPaths done = repeat(each.label, [&] {
                               expr(*each.scrutinee);
                               ended.join(paths_);
                               scoped(*each.pat, [&] { block(each.body); });
                           });
                           paths_ = ended;
                           paths_.join(done.breaks);
                       },
                       [&](const Expr::For& each) {
                           expr(*each.iter);
                           const LoopPaths done =
                               repeat(each.label, [&] { scoped(*each.pat, [&] { block(each.body); }); });
                           paths_.join(done.breaks); // after the last turn, or none
                       },
                       [&](const Expr::Break& each) {
                           if (each.value)
                               expr(*each.value);
                           if (LoopPaths* loop = loop_named(each.label))
                               loop->breaks.join(paths_);
                           paths_.reached = false;
                       },
                       [&](const Expr::Continue& each) {
                           if (LoopPaths* loop = loop_named(each.label))
                               loop->continues.join(paths_);
                           paths_.reached = false;
                       },
                       [&](const Expr::Return& each) {
                           if (each.value)
                               expr(*each.value);
                           paths_.reached = false;
                       },
                       [&](const Expr::Macro& each) {
                           for (const Expr& arg : each.args)
                               expr(arg);
                           if (std::ranges::contains(DIVERGING_MACROS, each.name))
                               paths_.reached = false;
                       },
                       [&](const Expr::Call& each) {
                           expr(*each.callee);
                           for (const Expr& arg : each.args)
                               expr(arg);
                           if (diverges(each))
                               paths_.reached = false;
                       },
                       [&](const Expr::Closure& each) { closure(each); },
                       [&](const auto&) { children(node); },
                   },
                   node.form);
    }

    // The expressions right below one that neither branches nor binds, in the order they run.
    void children(const Expr& node) {
        std::visit(
            base::Overloaded{
                [&](const Expr::MethodCall& each) {
                    expr(*each.receiver);
                    for (const Expr& arg : each.args)
                        expr(arg);
                },
                [&](const Expr::Field& each) { expr(*each.base); },
                [&](const Expr::Index& each) {
                    expr(*each.base);
                    expr(*each.index);
                },
                [&](const Expr::Unary& each) { expr(*each.operand); },
                [&](const Expr::Range& each) {
                    if (each.start)
                        expr(*each.start);
                    if (each.end)
                        expr(*each.end);
                },
                [&](const Expr::StructLit& each) {
                    for (const Expr::NamedField& field : each.fields)
                        expr(field.value);
                    if (each.base)
                        expr(*each.base);
                },
                [&](const Expr::Tuple& each) { std::ranges::for_each(each.elems, [&](const Expr& e) { expr(e); }); },
                [&](const Expr::Array& each) { std::ranges::for_each(each.elems, [&](const Expr& e) { expr(e); }); },
                [&](const Expr::Repeat& each) {
                    expr(*each.value);
                    expr(*each.count);
                },
                [&](const Expr::Cast& each) { expr(*each.expr); },
                [&](const Expr::Try& each) { expr(*each.expr); },
                [](const auto&) {},
            },
            node.form);
    }

    template <typename Body>
    void scoped(const Pat& pat, Body body) {
        const size_t outer = scope_.size();
        bind_names(pat);
        body();
        scope_.resize(outer);
    }

    const Names& diverging_;
    const Walk* outer_ = nullptr; // that of the function or closure that a closure is written in
    std::vector<Bound> scope_;
    std::vector<LoopPaths> loops_;
    Paths paths_;
    size_t walks_ = 0;
};

} // namespace

std::optional<TwiceAssigned> assigned_twice(const parser::Func& func, const Names& diverging) {
    Walk walk(diverging);
    walk.block(func.body);
    return walk.given_up ? std::nullopt : walk.found;
}

} // namespace kovra::zyl::compiler
