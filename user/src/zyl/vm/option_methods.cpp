// The methods of Option and Result, which are one family: a value is present when it is `Some` or `Ok`.
#include "base/format.h"
#include "base/try.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

bool present(const Call& call) {
    return call.self.is_variant(code::OPTION, code::SOME) || call.self.is_variant(code::RESULT, code::OK);
}

bool is_err(const Call& call) {
    return call.self.is_variant(code::RESULT, code::ERR);
}

// Of anything but `None`.
const V& payload(const Call& call) {
    return call.self.fields()[0];
}

// The payload handed over by value: that of an `Option` or a `Result` of a `Copy` value is a copy of its own, and
// any other (a `&mut` that `iter_mut().next()` gave, say) the value itself.
Result<V> taken(const Call& call) {
    return call.self.shape().has(V::Shape::IS_COPY) ? copy_of(payload(call)) : payload(call);
}

Result<V> unwrap(const Call& call) {
    if (present(call))
        return taken(call);
    if (is_err(call))
        return panic("Err değeri üzerinde unwrap: " + TRY(call.vm.show(payload(call))));
    return panic("None değeri üzerinde unwrap");
}

Result<V> expect(const Call& call) {
    if (present(call))
        return taken(call);
    return panic(TRY(call.str_arg()).text());
}

Result<V> unwrap_or_else(const Call& call) {
    if (present(call))
        return taken(call);
    return is_err(call) ? call.apply(TRY(taken(call))) : call.apply();
}

// What the closure gives is the program's own value: an Option or a Result of a `Copy` one is copied when it is read.
Result<V> map(const Call& call) {
    if (!present(call))
        return call.self;
    return owned((call.self.is_enum(code::OPTION) ? some : ok)(TRY(call.apply(TRY(taken(call))))));
}

// The closure that a call is given in the second place, called with `given`.
Result<V> apply_second(const Call& call, std::initializer_list<const V*> given) {
    const V& callee = deref(call.arg(1));
    if (!callee.is(V::Fn)) [[unlikely]]
        return call.wrong_kind(1, "kapanış");
    return call.vm.call_value(callee, given);
}

// The second closure on the payload, or else the first argument: the default itself for `map_or`, what its closure
// gives for `map_or_else` (given the error of an `Err`, nothing for `None`).
Result<V> map_or(const Call& call) {
    if (present(call)) {
        const V payload = TRY(taken(call));
        return apply_second(call, {&payload});
    }
    if (call.name == "map_or")
        return call.arg();
    return is_err(call) ? call.apply(TRY(taken(call))) : call.apply();
}

// The error of an `Err`; an `Ok` is a panic that shows what it holds, as Rust's.
Result<V> unwrap_err(const Call& call) {
    if (is_err(call))
        return taken(call);
    if (!present(call))
        return panic(base::format("'{}' bir Result ister", call.name));
    if (call.name == "expect_err")
        return panic(TRY(call.str_arg()).text());
    return panic("Ok değeri üzerinde unwrap_err: " + TRY(call.vm.show(payload(call), Style::Debug)));
}

Result<V> filter(const Call& call) {
    return present(call) && TRY(call.accepts(payload(call))) ? call.self : none();
}

constexpr Native OPTION_METHODS[] = {
    {"is_some is_ok", [](const Call& call) { return present(call); }},
    {"is_none is_err", [](const Call& call) { return !present(call); }},
    {"unwrap", unwrap},
    {"expect", expect},
    {"unwrap_or", [](const Call& call) { return present(call) ? taken(call) : call.arg(); }},
    {"unwrap_or_else", unwrap_or_else},
    {"unwrap_or_default unwrap_or_zero",
     [](const Call& call) -> Result<V> {
         if (present(call))
             return taken(call);
         // "untold": the compiler found nothing of the payload's type, and 0 would be another default than Rust's.
         if (call.hint == "untold")
             return panic(code::UNTOLD_DEFAULT);
         return V(0);
     }},
    {"map", map},
    {"map_err",
     [](const Call& call) -> Result<V> {
         return is_err(call) ? call.apply(TRY(taken(call))).transform(err) : call.self;
     }},
    {"and_then",
     [](const Call& call) -> Result<V> { return present(call) ? call.apply(TRY(taken(call))) : call.self; }},
    {"or", [](const Call& call) { return present(call) ? call.self : call.arg(); }},
    {"or_else",
     [](const Call& call) -> Result<V> {
         return present(call) ? call.self : is_err(call) ? call.apply(TRY(taken(call))) : call.apply();
     }},
    {"ok", [](const Call& call) -> Result<V> { return present(call) ? owned(some(TRY(taken(call)))) : none(); }},
    {"err", [](const Call& call) -> Result<V> { return is_err(call) ? owned(some(TRY(taken(call)))) : none(); }},
    {"ok_or",
     [](const Call& call) -> Result<V> { return owned(present(call) ? ok(TRY(taken(call))) : err(call.arg())); }},
    {"ok_or_else",
     [](const Call& call) -> Result<V> {
         return owned(present(call) ? ok(TRY(taken(call))) : TRY(call.apply().transform(err)));
     }},
    {"filter", filter},
    {"map_or map_or_else", map_or, 2},
    {"flatten", [](const Call& call) -> Result<V> { return present(call) ? taken(call) : call.self; }},
    {"unwrap_err expect_err", unwrap_err},
    {"cmp", compare_method, 1},
    {"partial_cmp", partial_compare_method, 1},
    // `take` and `replace` give what the place held; the compiler writes the place, where it can name one.
    {"replace",
     [](const Call& call) -> Result<V> {
         if (call.hint != code::PLACE_WRITTEN)
             return panic("Option üzerinde 'replace' burada izlenmez: değeri bir değişkene, alana ya da öğeye koyup "
                          "onun üzerinde çağırın");
         return call.self;
     },
     1},
    {"take",
     [](const Call& call) -> Result<V> {
         if (call.hint == code::LENT_PLACE)
             return panic("Option üzerinde 'take' burada izlenmez: değeri bir değişkene, alana ya da öğeye koyup onun "
                          "üzerinde çağırın");
         return call.self;
     }},
    // What puts a value into an `Option` the compiler writes into the place, where it can name one.
    {"insert get_or_insert get_or_insert_with",
     [](const Call& call) -> Result<V> {
         return panic(base::format("Option üzerinde '{}' burada izlenmez: değeri bir değişkene, alana ya da öğeye "
                                   "koyup onun üzerinde çağırın",
                                   call.name));
     }},
    {"as_deref or_insert or_insert_with or_default", [](const Call& call) { return call.self; }},
};

} // namespace

Natives option_methods() {
    return OPTION_METHODS;
}

} // namespace kovra::zyl::vm
