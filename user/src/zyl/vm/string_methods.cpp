// The methods of strings and characters. A string is always valid UTF-8, and positions in it count bytes.
#include <algorithm>

#include "base/ascii.h"
#include "base/float.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

namespace ascii = base::ascii;
namespace unicode = base::unicode;
namespace utf8 = base::utf8;
using std::string_view;

V list_of(const std::vector<string_view>& pieces) {
    std::vector<V> texts;
    texts.reserve(pieces.size());
    for (const string_view piece : pieces)
        texts.emplace_back(piece);
    return V(std::move(texts));
}

// An empty separator matches at every character boundary, the two ends included.
std::vector<string_view> split(string_view text, string_view separator, size_t most = SIZE_MAX) {
    std::vector<string_view> pieces;
    if (most == 0)
        return pieces;

    size_t start = 0;
    for (size_t match = text.find(separator); match != text.npos && pieces.size() + 1 < most;) {
        pieces.push_back(text.substr(start, match - start));
        start = match + separator.size();
        const size_t skipped = !separator.empty()    ? 0
                               : start < text.size() ? utf8::decode(text.substr(start)).length
                                                     : 1;
        match = text.find(separator, start + skipped);
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// A method that looks at the string and at the text of its argument. A character searches like its text.
template <auto function>
Result<V> with_text(const Call& call) {
    const V argument = TRY(call.str_arg());
    return V(function(string_view(call.self.text()), string_view(argument.text())));
}

template <auto function>
Result<V> of_text(const Call& call) {
    return V(function(string_view(call.self.text())));
}

Result<V> push(const Call& call) {
    if (const V& added = call.arg(); added.is(V::Char))
        utf8::append(call.self.text(), added.character());
    else if (added.is(V::Str))
        call.self.text() += added.text();
    else
        call.self.text() += TRY(call.str_arg()).text();
    return V();
}

Result<V> insert(const Call& call) {
    const size_t position = TRY(call.int_arg());
    if (!utf8::is_boundary(call.self.text(), position))
        return panic("karakter sınırında değil");
    call.self.text().insert(position, TRY(call.str_arg(1)).text());
    return V();
}

Result<V> remove(const Call& call) {
    std::string& text = call.self.text();
    const size_t position = TRY(call.int_arg());
    if (position >= text.size() || !utf8::is_boundary(text, position))
        return panic("geçersiz dizin");

    const utf8::Decoded removed = utf8::decode(string_view(text).substr(position));
    text.erase(position, removed.length);
    return V(removed.code);
}

Result<V> pop(const Call& call) {
    std::string& text = call.self.text();
    if (text.empty())
        return none();

    const char32_t last = utf8::decode_last(text).code;
    utf8::pop_back(text);
    return some(V(last));
}

Result<V> truncate(const Call& call) {
    if (const size_t length = TRY(call.int_arg()); utf8::is_boundary(call.self.text(), length))
        call.self.text().resize(length);
    return V();
}

V found_at(size_t position) {
    return position == string_view::npos ? none() : some(V(position));
}

// The closure may change the string, so it is shown a copy.
Result<V> find(const Call& call) {
    if (!deref(call.arg()).is(V::Fn))
        return found_at(call.self.text().find(TRY(call.str_arg()).text()));

    const std::string text = call.self.text();
    for (string_view rest = text; !rest.empty(); rest.remove_prefix(utf8::decode(rest).length)) {
        if (TRY(call.accepts(V(utf8::decode(rest).code))))
            return found_at(text.size() - rest.size());
    }
    return none();
}

Result<V> rfind(const Call& call) {
    if (!deref(call.arg()).is(V::Fn))
        return found_at(call.self.text().rfind(TRY(call.str_arg()).text()));

    for (std::string rest = call.self.text(); !rest.empty();) {
        const char32_t last = utf8::decode_last(rest).code;
        utf8::pop_back(rest);
        if (TRY(call.accepts(V(last))))
            return found_at(rest.size());
    }
    return none();
}

Result<V> replace(const Call& call) {
    const V from = TRY(call.str_arg(0));
    const V to = TRY(call.str_arg(1));
    return V(base::join(split(call.self.text(), from.text()), to.text()));
}

Result<V> repeat(const Call& call) {
    const std::string& text = call.self.text();
    const size_t count = std::max<int64_t>(TRY(call.int_arg()), 0);
    if (!text.empty() && count > MAX_REPEATED_BYTES / text.size())
        return panic("dizge çok büyük");

    std::string repeated;
    repeated.reserve(count * text.size());
    while (repeated.size() < count * text.size())
        repeated += text;
    return V(std::move(repeated));
}

Result<V> splitn(const Call& call) {
    const size_t most = TRY(call.int_arg(0));
    return list_of(split(call.self.text(), TRY(call.str_arg(1)).text(), most));
}

V split_once(string_view text, string_view separator) {
    const auto pieces = split(text, separator, 2);
    return pieces.size() == 2 ? some(V::pair(V(pieces[0]), V(pieces[1]))) : none();
}

V bytes(string_view text) {
    std::vector<V> values;
    values.reserve(text.size());
    for (const uint8_t byte : text)
        values.emplace_back(byte);
    return V(std::move(values));
}

V char_indices(string_view text) {
    Items pairs;
    for (string_view rest = text; !rest.empty(); rest.remove_prefix(utf8::decode(rest).length))
        pairs.push_back(V::pair(V(text.size() - rest.size()), V(utf8::decode(rest).code)));
    return V(std::move(pairs));
}

Result<V> get(const Call& call) {
    const V& range = deref(call.arg());
    return range.is(V::Range) ? opt(slice(call.self.text(), range.bounds())) : none();
}

// Narrow integer types are not checked against their range.
Result<V> parse(const Call& call) {
    const string_view text = base::trim(call.self.text());
    if (call.hint == "String")
        return ok(V(string_view(call.self.text())));
    if (call.hint == "bool")
        return text == "true" || text == "false" ? ok(V(text == "true")) : err(V("geçersiz bool"));
    if (call.hint == "char")
        return utf8::count(text) == 1 ? ok(V(utf8::decode(text).code)) : err(V("geçersiz karakter"));
    if (call.hint == "f64" || call.hint == "f32") {
        const auto real = base::parse_float(text);
        return real ? ok(V(*real)) : err(V("geçersiz ondalık sayı"));
    }

    const auto integer = base::parse<int64_t>(text);
    if (!integer)
        return err(V("geçersiz sayı"));
    return *integer < 0 && call.hint.starts_with('u') ? err(V("negatif sayı")) : ok(V(*integer));
}

constexpr Native STRING_METHODS[] = {
    {"len", of_text<[](string_view text) { return text.size(); }>},
    {"char_count", of_text<utf8::count>},
    {"is_empty", of_text<[](string_view text) { return text.empty(); }>},
    {"push push_str", push},
    {"insert insert_str", insert},
    {"remove", remove},
    {"pop", pop},
    {"truncate", truncate},
    {"clear", [](const Call& call) { call.self.text().clear(); }},
    {"to_string", of_text<[](string_view text) { return text; }>},
    {"trim", of_text<[](string_view text) { return base::trim(text); }>},
    {"trim_start", of_text<[](string_view text) { return base::trim_start(text); }>},
    {"trim_end", of_text<[](string_view text) { return base::trim_end(text); }>},
    {"contains", with_text<[](string_view text, string_view part) { return text.contains(part); }>, 1},
    {"starts_with", with_text<[](string_view text, string_view part) { return text.starts_with(part); }>, 1},
    {"ends_with", with_text<[](string_view text, string_view part) { return text.ends_with(part); }>, 1},
    {"find", find, 1},
    {"rfind", rfind, 1},
    {"replace replacen", replace},
    {"repeat", repeat},
    {"split split_terminator", with_text<[](string_view text, string_view by) { return list_of(split(text, by)); }>, 1},
    {"splitn", splitn},
    {"split_whitespace", of_text<[](string_view text) { return list_of(base::words(text)); }>},
    {"split_once", with_text<split_once>, 1},
    {"lines", of_text<[](string_view text) { return list_of(base::lines(text)); }>},
    {"chars", [](const Call& call) -> Result<V> { return V(TRY(items(call.self))); }},
    {"bytes as_bytes", of_text<bytes>},
    {"char_indices", of_text<char_indices>},
    {"strip_prefix", with_text<[](string_view text, string_view part) { return opt(base::strip_prefix(text, part)); }>},
    {"strip_suffix", with_text<[](string_view text, string_view part) { return opt(base::strip_suffix(text, part)); }>},
    {"get", get, 1},
    {"cmp", compare_method, 1},
    {"parse", parse},
    {"to_uppercase to_ascii_uppercase", of_text<[](string_view text) { return unicode::to_upper(text); }>},
    {"to_lowercase to_ascii_lowercase", of_text<[](string_view text) { return unicode::to_lower(text); }>},
    {"eq_ignore_ascii_case", with_text<ascii::equals_ignoring_case>},
};

template <auto function>
Result<V> of_char(const Call& call) {
    return V(function(call.self.character()));
}

Result<std::optional<unsigned>> digit_value(const Call& call) {
    return ascii::digit_value(call.self.character(), TRY(call.radix_arg(0)));
}

std::string text_of(const unicode::Mapped& mapped) {
    return utf8::encode(std::u32string_view(mapped.begin(), mapped.end()));
}

bool same_ascii_letter(const Call& call) {
    const V& other = deref(call.arg());
    return other.is(V::Char) && ascii::to_lower(other.character()) == ascii::to_lower(call.self.character());
}

constexpr Native CHAR_METHODS[] = {
    {"cmp", compare_method, 1},
    {"is_ascii", of_char<[](char32_t code) { return code < 0x80; }>},
    {"is_digit", [](const Call& call) -> Result<V> { return V(TRY(digit_value(call)).has_value()); }},
    {"to_digit", [](const Call& call) -> Result<V> { return opt(TRY(digit_value(call))); }},
    {"len_utf8", of_char<[](char32_t code) { return utf8::encode(code).size(); }>},
    {"to_string", of_char<[](char32_t code) { return utf8::encode(code); }>},
    {"is_numeric", of_char<unicode::is_numeric>},
    {"is_alphabetic", of_char<unicode::is_alphabetic>},
    {"is_alphanumeric", of_char<unicode::is_alphanumeric>},
    {"is_uppercase", of_char<unicode::is_uppercase>},
    {"is_lowercase", of_char<unicode::is_lowercase>},
    {"is_whitespace", of_char<unicode::is_whitespace>},
    {"to_uppercase", of_char<[](char32_t code) { return text_of(unicode::to_upper(code)); }>},
    {"to_lowercase", of_char<[](char32_t code) { return text_of(unicode::to_lower(code)); }>},
    {"is_ascii_digit", of_char<ascii::is_digit>},
    {"is_ascii_alphabetic", of_char<ascii::is_alpha>},
    {"is_ascii_uppercase", of_char<ascii::is_upper>},
    {"is_ascii_lowercase", of_char<ascii::is_lower>},
    {"is_ascii_punctuation",
     of_char<[](char32_t code) { return ascii::is_graphic(code) && !ascii::is_alphanumeric(code); }>},
    {"to_ascii_uppercase", of_char<ascii::to_upper<char32_t>>},
    {"to_ascii_lowercase", of_char<ascii::to_lower<char32_t>>},
    {"eq_ignore_ascii_case", [](const Call& call) { return same_ascii_letter(call); }, 1},
};

} // namespace

Natives string_methods() {
    return STRING_METHODS;
}

Natives char_methods() {
    return CHAR_METHODS;
}

} // namespace kovra::zyl::vm
