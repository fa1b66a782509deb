// `Rc`, `RefCell` and `Cell`: references that a script makes itself. An Rc is shared by its clones, and a RefCell or
// Cell lets what it holds be changed through any of them. Everything else looks through all three to what they hold.
// A RefCell counts its borrows as Rust's does: `borrow` and `borrow_mut` give a guard that counts while it lives, and
// one that the borrows alive forbid is a panic with Rust's message. A guard lives as long as a handle of it does: the
// compiler lets go of those of a binding at the end of its block and of a temporary at the end of its statement.
#include "base/try.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

using Holder = V::Holder;

V made(const Call& call, Holder holder) {
    return V::reference(call.arg(), holder);
}

// The first Rc on the way from the argument to what it holds.
const V* first_rc(const V& wrapped) {
    for (const V* link = &wrapped; link->is(V::Ref); link = &link->content()) {
        if (link->holder() == Holder::Rc)
            return link;
    }
    return nullptr;
}

Result<V> ptr_eq(const Call& call) {
    const V* first = first_rc(call.arg(0));
    const V* second = first_rc(call.arg(1));
    if (!first || !second)
        return call.wrong_kind(first ? 1 : 0, "Rc");
    return V(first->shares_cell_with(*second));
}

V replace_with(const Call& call, V value) {
    V old = call.self.content();
    call.self.set_content(std::move(value));
    return old;
}

Result<V> replace(const Call& call) {
    return replace_with(call, call.arg());
}

Result<V> take(const Call& call) {
    V old = call.self.content();
    call.self.set_content(TRY(default_like(old)));
    return old;
}

Result<V> lent(bool exclusive) {
    return panic(exclusive ? "RefCell already borrowed" : "RefCell already mutably borrowed");
}

Result<V> swap(const Call& call) {
    const V* other = &call.arg();
    while (other->is(V::Ref) && other->writes_through())
        other = &other->content();
    if (!other->is(V::Ref))
        return call.wrong_kind(0, "RefCell ya da Cell");
    if (other->holder() == Holder::RefCell && !other->lend(true))
        return lent(true);
    V mine = call.self.content();
    call.self.set_content(other->content());
    other->set_content(std::move(mine));
    return V();
}

constexpr Native FUNCTIONS[] = {
    {"Rc::new Arc::new", [](const Call& call) { return made(call, Holder::Rc); }},
    // Of a text or a list, a copy of it: what is lent (`&str`, `&[T]`) may change after, where the `Rc` holds its own.
    {"Rc::from Arc::from",
     [](const Call& call) -> Result<V> {
         const V& given = deref(call.arg());
         return V::reference(given.is(V::Str) || given.is(V::List) ? TRY(clone_deep(given)) : call.arg(), Holder::Rc);
     },
     1},
    {"RefCell::new", [](const Call& call) { return made(call, Holder::RefCell); }},
    {"Cell::new", [](const Call& call) { return made(call, Holder::Cell); }},
    {"Rc::clone Arc::clone", [](const Call& call) { return clone_deep(call.arg()); }},
    {"Rc::ptr_eq Arc::ptr_eq", ptr_eq, 2},
    {code::HAND_OVER, [](const Call& call) { return call.arg().handed_over(); }, 1},
};

// An `Rc`'s `clone` shares what it holds; one of `*rc` clones that.
constexpr Native RC_METHODS[] = {
    {"clone",
     [](const Call& call) { return call.hint == code::CLONE_HELD ? clone_value(call.self.content()) : call.self; }},
};

template <bool exclusive>
Result<V> borrow(const Call& call) {
    if (std::optional<V> guard = call.self.lend(exclusive))
        return std::move(*guard);
    return lent(exclusive);
}

// The RefCell's own methods borrow it while they work, as Rust's do: one that changes it as `borrow_mut`, a clone as
// `borrow`. The borrow ends before the method begins, which nothing can tell apart.
template <Result<V> (*method)(const Call&), bool exclusive>
Result<V> lending(const Call& call) {
    if (!call.self.lend(exclusive))
        return lent(exclusive);
    return method(call);
}

Result<V> clone_cell(const Call& call) {
    return clone_value(call.self);
}

// `Ord`'s `max`, `min` and `clamp` of a cell compare what the cells hold, as Rust's do, and give one of the cells.
Result<V> cell_extreme(const Call& call) {
    const V& mine = deref(call.self);
    const V* chosen = TRY(ord_extreme(mine, deref(call.arg()), call.name == "max", call.vm.types()));
    return chosen == &mine ? call.self : call.arg();
}

Result<V> cell_clamp(const Call& call) {
    return *TRY(ord_clamp(call.self, call.arg(0), call.arg(1), call.vm.types()));
}

// `get_mut` and `into_inner` need the RefCell itself, so no borrow of it can be alive: they count none.
constexpr Native REFCELL_METHODS[] = {
    {"borrow", borrow<false>},
    {"borrow_mut", borrow<true>},
    {"get_mut", [](const Call& call) { return call.self.as_borrow(); }},
    {"replace", lending<replace, true>, 1},
    {"take", lending<take, true>},
    {"swap", lending<swap, true>, 1},
    {"into_inner", [](const Call& call) { return call.self.content(); }},
    {"clone to_owned", lending<clone_cell, false>},
    {"max min", lending<cell_extreme, false>, 1},
    {"clamp", lending<cell_clamp, false>, 2},
};

constexpr Native CELL_METHODS[] = {
    {"get", [](const Call& call) { return clone_deep(call.self.content()); }},
    {"set", [](const Call& call) { call.self.set_content(call.arg()); }, 1},
    {"get_mut", [](const Call& call) { return call.self.as_borrow(); }},
    {"replace", replace, 1},
    {"take", take},
    {"swap", swap, 1},
    {"into_inner", [](const Call& call) { return call.self.content(); }},
    {"clone to_owned", clone_cell},
    {"max min", cell_extreme, 1},
    {"clamp", cell_clamp, 2},
};

// `take` and `replace(x)` of an Option behind a `&mut` (`cell.borrow_mut().take()`), which leave `None` and `Some(x)`
// where it points.
constexpr Native TAKE_BEHIND_BORROW{"take", [](const Call& call) { return replace_with(call, none()); }};
constexpr Native REPLACE_BEHIND_BORROW{"replace", [](const Call& call) { return replace_with(call, some(call.arg())); },
                                       1};

Natives methods_of(Holder holder) {
    switch (holder) {
    case Holder::Rc: return RC_METHODS;
    case Holder::RefCell: return REFCELL_METHODS;
    case Holder::Cell: return CELL_METHODS;
    default: return {};
    }
}

} // namespace

Natives holder_functions() {
    return FUNCTIONS;
}

std::vector<Natives> holder_method_tables() {
    return {RC_METHODS, REFCELL_METHODS, CELL_METHODS};
}

std::optional<HolderMethod> holder_method(const V& receiver, std::string_view name) {
    for (const V* link = &receiver; link->is(V::Ref); link = &link->content()) {
        if (const Native* native = find_native(methods_of(link->holder()), name))
            return HolderMethod{*native, *link};
        if (link->holder() == Holder::Borrow && name == "take" && link->content().is_enum(code::OPTION))
            return HolderMethod{TAKE_BEHIND_BORROW, *link};
        if (link->holder() == Holder::Borrow && name == "replace" && link->content().is_enum(code::OPTION))
            return HolderMethod{REPLACE_BEHIND_BORROW, *link};
    }
    return std::nullopt;
}

} // namespace kovra::zyl::vm
