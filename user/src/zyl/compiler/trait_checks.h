// The traits that the library's methods ask of the types that inference found: a float is neither `Ord` nor `Hash`
// nor `Eq`, so a sort, a `max` of an iterator, a key of a map or a set, a `cmp::max` of floats (or of what holds one:
// a tuple, an Option, a list) and a derive of those traits over a float field are refused where rustc refuses them;
// so are a `+` of a `&str` and a `cmp` given a number by value. Where inference does not know the type, nothing is
// refused.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "user/src/zyl/compiler/names.h"
#include "user/src/zyl/compiler/type_terms.h"
#include "user/src/zyl/parser/ast.h"

namespace kovra::zyl::compiler::terms {

class TraitChecks {
public:
    struct Refusal {
        uint32_t line;
        std::string what;
    };

    // The value of an expression, as inference found it.
    void met(const parser::Expr& expr, Term term) { met_.emplace_back(&expr, term); }

    // The first use whose type lacks the trait that it needs, once inference has followed the whole function. A
    // method of that name of the program's own (`own`) is not the library's, and asks nothing.
    std::optional<Refusal> refused(Terms& terms, const Names& own);

private:
    std::vector<std::pair<const parser::Expr*, Term>> met_;
};

// A `#[derive(Eq)]`, `Ord` or `Hash` of a struct or an enum with a float in a field, which rustc refuses at the
// derive.
std::optional<TraitChecks::Refusal> float_derive(const parser::Item& item);

} // namespace kovra::zyl::compiler::terms
