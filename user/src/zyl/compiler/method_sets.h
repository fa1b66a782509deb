// The methods that Rust's texts and tuples have, by name: what a `String` has (with what it derefs to, `str`) and a
// tuple, with the methods of the prelude's traits that they implement, each found by asking rustc about a call of
// every candidate name. A call of any other name on a value that inference knows to be one of them is refused, as
// rustc refuses it, unless a trait of the program's own may add it.
#pragma once

#include <span>
#include <string_view>

namespace kovra::zyl::compiler {

// Those of `String` and `str`; of them a `&str` lacks the ones that change a `String`, which the check refuses on
// a receiver that inference knows to be a `&str`.
std::span<const std::string_view> text_methods();
// Those of a tuple (of parts that have them).
std::span<const std::string_view> tuple_methods();
// The methods of traits outside the prelude that texts or tuples implement (`Borrow`, `Hash`, `fmt::Write`, the
// operators'), which a `use` of the trait makes callable.
std::span<const std::string_view> imported_methods();
// What the machine answers for a text but Rust's texts do not have: the methods of a list and an iterator, which the
// machine hands a string's characters to, and its own steps. Kept for the test that holds `text_methods` complete.
std::span<const std::string_view> refused_for_texts();

} // namespace kovra::zyl::compiler
