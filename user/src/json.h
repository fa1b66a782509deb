// Reads JSON (RFC 8259) into a tree, and writes the flat objects that requests are made of.
//
// The reader takes what the standard allows and nothing more, but for a surrogate that stands alone in an escape,
// which becomes U+FFFD.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/text.h"

namespace kovra::json {

// Arrays and objects are read and freed by recursion, so deeper texts are refused.
constexpr int MAX_DEPTH = 64;

struct Value;
struct Member;

using Null = std::monostate;
using Bool = bool;
using Number = double;
using String = std::string;
using Array = std::vector<Value>;
using Object = std::vector<Member>; // in the order of the text, with repeated keys

struct Value {
    std::variant<Null, Bool, Number, String, Array, Object> content;

    // A null pointer for a value of another kind.
    template <class Kind>
    const Kind* as() const {
        return std::get_if<Kind>(&content);
    }

    // Empty unless this is a string.
    std::string_view text() const { return as<String>() ? *as<String>() : std::string_view(); }

    // The first member with this key; Null when there is none, or this is no object.
    const Value& get(std::string_view key) const;
};

struct Member {
    std::string key;
    Value value;
};

// Nothing unless the whole text is one value.
std::optional<Value> parse(std::string_view text);

// The string literal for a text, with its quotation marks, which `parse` reads back as that text; a byte that is no
// UTF-8 reads back as U+FFFD.
std::string quote(std::string_view text);

// An object whose values are all strings.
std::string object(std::initializer_list<base::TextPair> members);

} // namespace kovra::json
