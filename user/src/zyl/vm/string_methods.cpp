// The methods of strings and characters. A string is always valid UTF-8, and positions in it count bytes.
#include <algorithm>

#include "base/ascii.h"
#include "base/float.h"
#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/iterators.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

namespace ascii = base::ascii;
namespace unicode = base::unicode;
namespace utf8 = base::utf8;
using std::string_view;

// What a string method looks for: a text (a character is one too), any character of a list, or the characters that
// a closure accepts. A closure may change the string, so the methods search a copy.
class Pattern {
public:
    struct Match {
        size_t at;
        size_t length;
    };

    static Result<Pattern> of(const Call& call, size_t position) {
        const V& wanted = deref(call.arg(position));
        Pattern pattern{call};
        if (wanted.is(V::Fn)) {
            pattern.predicate_ = &call.arg(position);
        } else if (wanted.is(V::List)) {
            for (const V& element : wanted.list()) {
                if (!deref(element).is(V::Char))
                    return call.wrong_kind(position, "dizge, karakter, karakter listesi ya da kapanış");
                pattern.characters_.push_back(deref(element).character());
            }
            pattern.is_text_ = false;
        } else if (wanted.is(V::Str) || wanted.is(V::Char) || position >= call.args.size()) {
            pattern.text_ = TRY(call.text_arg(position)).text();
        } else {
            return call.wrong_kind(position, "dizge, karakter, karakter listesi ya da kapanış");
        }
        return pattern;
    }

    // The first match that begins at `from` or later.
    Result<std::optional<Match>> next(string_view text, size_t from) const {
        if (is_text())
            return found(text.find(text_, from));
        for (string_view rest = text.substr(from); !rest.empty(); rest.remove_prefix(utf8::decode(rest).length)) {
            if (TRY(accepts(utf8::decode(rest).code)))
                return Match{text.size() - rest.size(), utf8::decode(rest).length};
        }
        return std::nullopt;
    }

    Result<std::optional<Match>> last(string_view text) const {
        if (is_text())
            return found(text.rfind(text_));
        for (string_view rest = text; !rest.empty();) {
            const utf8::Decoded character = utf8::decode_last(rest);
            rest.remove_suffix(character.length);
            if (TRY(accepts(character.code)))
                return Match{rest.size(), character.length};
        }
        return std::nullopt;
    }

    Result<bool> is_prefix(string_view text) const {
        if (is_text())
            return text.starts_with(text_);
        return !text.empty() && TRY(accepts(utf8::decode(text).code));
    }

    Result<bool> is_suffix(string_view text) const {
        if (is_text())
            return text.ends_with(text_);
        return !text.empty() && TRY(accepts(utf8::decode_last(text).code));
    }

    // The length of the match at the start, or at the end: that of the text, or of the character.
    size_t length_at_start(string_view text) const { return is_text() ? text_.size() : utf8::decode(text).length; }
    size_t length_at_end(string_view text) const { return is_text() ? text_.size() : utf8::decode_last(text).length; }

private:
    explicit Pattern(const Call& call) : call_(call) {}

    bool is_text() const { return is_text_ && !predicate_; }

    std::optional<Match> found(size_t at) const {
        return at == string_view::npos ? std::nullopt : std::optional(Match{at, text_.size()});
    }

    Result<bool> accepts(char32_t code) const {
        if (!predicate_)
            return std::ranges::contains(characters_, code);
        const V character(code);
        return truthy(TRY(call_.vm.call_value(*predicate_, {&character})));
    }

    const Call& call_;
    std::string text_;
    std::vector<char32_t> characters_;
    const V* predicate_ = nullptr;
    bool is_text_ = true;
};

V list_of(const std::vector<string_view>& pieces) {
    std::vector<V> texts;
    texts.reserve(pieces.size());
    for (const string_view piece : pieces)
        texts.emplace_back(piece);
    return V(std::move(texts));
}

// An empty text matches at every character boundary, the two ends included.
Result<std::vector<string_view>> split(const Pattern& pattern, string_view text, size_t most = SIZE_MAX) {
    std::vector<string_view> pieces;
    if (most == 0)
        return pieces;

    size_t start = 0;
    for (size_t from = 0; from <= text.size() && pieces.size() + 1 < most;) {
        const auto match = TRY(pattern.next(text, from));
        if (!match)
            break;
        pieces.push_back(text.substr(start, match->at - start));
        start = match->at + match->length;
        from = match->length > 0     ? start
               : start < text.size() ? start + utf8::decode(text.substr(start)).length
                                     : text.size() + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// Joins what `split` left, as long as the result stays within the bound of a string.
Result<std::string> joined_within(const std::vector<string_view>& pieces, string_view separator) {
    size_t size = separator.size() * (pieces.size() - 1);
    for (const string_view piece : pieces)
        size += piece.size();
    TRY(check_text_size(size));
    return base::join(pieces, separator);
}

// The pattern is the first argument.
template <auto function>
Result<V> with_pattern(const Call& call) {
    const Pattern pattern = TRY(Pattern::of(call, 0));
    const std::string text = call.self.text();
    return function(pattern, string_view(text));
}

template <auto function>
Result<V> of_text(const Call& call) {
    return V(function(string_view(call.self.text())));
}

// `push` and `insert` take a character, `push_str` and `insert_str` a string, as in Rust.
Result<V> added_text(const Call& call, size_t position) {
    const bool wants_text = call.name.ends_with("_str");
    const V& value = deref(call.arg(position));
    if (!value.is(wants_text ? V::Str : V::Char)) [[unlikely]]
        return call.wrong_kind(position, wants_text ? "dizge" : "karakter");
    return call.text_arg(position);
}

Result<V> push(const Call& call) {
    const V& added = deref(call.arg());
    if (!added.is(V::Char)) [[unlikely]]
        return call.wrong_kind(0, "karakter");
    TRY(check_text_size(call.self.text().size() + 4));
    utf8::append(call.self.text(), added.character());
    return V();
}

Result<V> push_str(const Call& call) {
    const V& added = deref(call.arg());
    if (!added.is(V::Str)) [[unlikely]]
        return call.wrong_kind(0, "dizge");
    TRY(check_text_size(call.self.text().size() + added.text().size()));
    call.self.text() += added.text();
    return V();
}

Result<V> insert(const Call& call) {
    const size_t position = TRY(call.int_arg());
    if (!utf8::is_boundary(call.self.text(), position))
        return panic("karakter sınırında değil");
    const V added = TRY(added_text(call, 1));
    TRY(check_text_size(call.self.text().size() + added.text().size()));
    call.self.text().insert(position, added.text());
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

// A length past the end leaves the string as it is; one inside a character is a fault, as in Rust.
Result<V> truncate(const Call& call) {
    const size_t length = TRY(call.int_arg());
    if (length >= call.self.text().size())
        return V();
    if (!utf8::is_boundary(call.self.text(), length))
        return panic("karakter sınırında değil");
    call.self.text().resize(length);
    return V();
}

// The closure sees a copy, so that it may look at the string; the kept characters replace the text after all calls.
Result<V> retain(const Call& call) {
    const Closure keeps(call);
    const std::string text = call.self.text();
    std::string kept;
    for (string_view rest = text; !rest.empty();) {
        const utf8::Decoded character = utf8::decode(rest);
        if (TRY(keeps.accepts(V(character.code))))
            kept += rest.substr(0, character.length);
        rest.remove_prefix(character.length);
    }
    call.self.text() = std::move(kept);
    return V();
}

// Characters and strings, as Rust's `String` extends with either.
Result<V> extend(const Call& call) {
    std::string added;
    for (const V& item : TRY(call.items_arg())) {
        const V& piece = deref(item);
        if (piece.is(V::Char))
            added += utf8::encode(piece.character());
        else if (piece.is(V::Str))
            added += piece.text();
        else
            return call.wrong_kind(0, "karakterler ya da dizgeler");
        TRY(check_text_size(call.self.text().size() + added.size()));
    }
    call.self.text() += added;
    return V();
}

V found_at(std::optional<Pattern::Match> match) {
    return match ? some(size_value(match->at)) : none();
}

Result<V> find(const Pattern& pattern, string_view text) {
    return found_at(TRY(pattern.next(text, 0)));
}

Result<V> rfind(const Pattern& pattern, string_view text) {
    return found_at(TRY(pattern.last(text)));
}

Result<V> contains(const Pattern& pattern, string_view text) {
    return V(TRY(pattern.next(text, 0)).has_value());
}

Result<V> starts_with(const Pattern& pattern, string_view text) {
    return V(TRY(pattern.is_prefix(text)));
}

Result<V> ends_with(const Pattern& pattern, string_view text) {
    return V(TRY(pattern.is_suffix(text)));
}

Result<V> strip_prefix(const Pattern& pattern, string_view text) {
    if (!TRY(pattern.is_prefix(text)))
        return none();
    return some(V(text.substr(pattern.length_at_start(text))));
}

Result<V> strip_suffix(const Pattern& pattern, string_view text) {
    if (!TRY(pattern.is_suffix(text)))
        return none();
    return some(V(text.substr(0, text.size() - pattern.length_at_end(text))));
}

// The pieces between the matches that a search from the end finds, last piece first, as Rust's reverse searcher
// finds them: an empty text matches at every character boundary, the two ends included.
Result<std::vector<string_view>> split_from_end(const Pattern& pattern, string_view text, size_t most = SIZE_MAX) {
    std::vector<string_view> pieces;
    if (most == 0)
        return pieces;
    size_t end = text.size();   // of the piece that is being cut
    size_t limit = text.size(); // of the text that is searched
    while (pieces.size() + 1 < most) {
        const auto match = TRY(pattern.last(text.substr(0, limit)));
        if (!match)
            break;
        const size_t after = match->at + match->length;
        pieces.push_back(text.substr(after, end - after));
        end = match->at;
        if (match->length == 0 && match->at == 0)
            break;
        limit = match->length > 0 ? match->at : match->at - utf8::decode_last(text.substr(0, match->at)).length;
    }
    pieces.push_back(text.substr(0, end));
    return pieces;
}

Result<V> rsplit(const Pattern& pattern, string_view text) {
    return list_of(TRY(split_from_end(pattern, text)));
}

Result<V> rsplitn(const Call& call) {
    const size_t most = std::max<int64_t>(TRY(call.int_arg(0)), 0);
    const Pattern pattern = TRY(Pattern::of(call, 1));
    const std::string text = call.self.text();
    return list_of(TRY(split_from_end(pattern, text, most)));
}

// The characters of a range of byte positions, taken out of the string at once and handed out as a walk; a range
// past the end or inside a character is a panic, as Rust's.
Result<V> drain(const Call& call) {
    const V& range = deref(call.arg());
    if (!range.is(V::Range))
        return call.wrong_kind(0, "aralık");
    std::string& text = call.self.text();
    const std::optional<V> taken = slice(text, range.bounds());
    if (!taken)
        return panic("drain aralığı sınır dışı ya da karakter sınırında değil");
    const size_t start = range.bounds().start;
    const std::string removed = taken->text();
    text.erase(start, removed.size());
    Items characters;
    for (string_view rest = removed; !rest.empty(); rest.remove_prefix(utf8::decode(rest).length))
        characters.push_back(V(utf8::decode(rest).code));
    return V::iterator(std::move(characters));
}

// The text from a byte position on, moved into a string of its own.
Result<V> split_off(const Call& call) {
    std::string& text = call.self.text();
    const int64_t at = TRY(call.int_arg());
    if (at < 0 || static_cast<size_t>(at) > text.size())
        return panic("split_off dizini sınır dışı");
    if (!utf8::is_boundary(text, at))
        return panic("karakter sınırında değil");
    V rest(string_view(text).substr(at));
    text.resize(at);
    return rest;
}

Result<V> split_all(const Pattern& pattern, string_view text) {
    return list_of(TRY(split(pattern, text)));
}

// `split`, without the last piece when it is empty.
Result<V> split_terminated(const Pattern& pattern, string_view text) {
    auto pieces = TRY(split(pattern, text));
    if (pieces.back().empty())
        pieces.pop_back();
    return list_of(pieces);
}

Result<V> split_once(const Pattern& pattern, string_view text) {
    const auto pieces = TRY(split(pattern, text, 2));
    return pieces.size() == 2 ? some(V::pair(V(pieces[0]), V(pieces[1]))) : none();
}

Result<V> rsplit_once(const Pattern& pattern, string_view text) {
    const auto pieces = TRY(split_from_end(pattern, text, 2));
    return pieces.size() == 2 ? some(V::pair(V(pieces[1]), V(pieces[0]))) : none();
}

Result<V> splitn(const Call& call) {
    const size_t most = std::max<int64_t>(TRY(call.int_arg(0)), 0);
    const Pattern pattern = TRY(Pattern::of(call, 1));
    const std::string text = call.self.text();
    return list_of(TRY(split(pattern, text, most)));
}

// The pieces of a split that Rust's searcher finds from the front only: those of a split by a text, whose searcher is
// no double-ended one, and any `splitn`. Rust's are no DoubleEndedIterator, so that rustc refuses `rev`, `next_back`
// and the rest of them, and here they stop with a panic that names the method, at any depth of adapters above.
class FrontOnly : public Stage {
public:
    FrontOnly(Vm& vm, V pieces, string_view method, bool by_text)
        : Stage(vm), from_(std::move(pieces)), method_(method), by_text_(by_text) {}
    Result<StagePointer> copy() const override { return copied(*this); }
    Result<bool> next(V& element) override { return pull(from_, element); }
    Result<bool> next_back(V&) override {
        if (by_text_)
            return panic(base::format("'{}' bir metinle bölünce sondan okunamaz: DoubleEndedIterator değil (bir "
                                      "karakterle, karakter listesiyle ya da kapanışla bölün)",
                                      method_));
        return panic(base::format("'{}' sondan okunamaz: DoubleEndedIterator değil", method_));
    }
    Extent extent() const override { return extent_of(from_); }

private:
    std::vector<V*> sources() override { return {&from_}; }

    V from_;
    std::string method_;
    bool by_text_;
};

template <Native::Function method, bool only_by_text>
Result<V> front_only(const Call& call) {
    V pieces = TRY(walked<method, Trust::None>(call));
    const bool by_text = deref(call.arg()).is(V::Str);
    if (only_by_text && !by_text)
        return pieces;
    return V::iterator(StagePointer(new FrontOnly(call.vm, std::move(pieces), call.name, only_by_text)));
}

// `replacen` stops after its count of replacements.
Result<V> replace(const Call& call) {
    const Pattern pattern = TRY(Pattern::of(call, 0));
    const V to = TRY(call.text_arg(1));
    const size_t most = call.name == "replacen" ? std::max<int64_t>(TRY(call.int_arg(2)), 0) + uint64_t{1} : SIZE_MAX;
    const std::string text = call.self.text();
    return V(TRY(joined_within(TRY(split(pattern, text, most)), to.text())));
}

Result<V> repeat(const Call& call) {
    const std::string& text = call.self.text();
    const size_t count = std::max<int64_t>(TRY(call.int_arg()), 0);
    if (!text.empty())
        TRY(check_text_size(count > MAX_TEXT_BYTES ? count : count * text.size()));

    // By doubling, which copies large blocks rather than one short text at a time.
    std::string repeated;
    repeated.reserve(count * text.size());
    if (count > 0)
        repeated = text;
    while (repeated.size() < count * text.size())
        repeated.append(repeated, 0, std::min(repeated.size(), count * text.size() - repeated.size()));
    return V(std::move(repeated));
}

V bytes(string_view text) {
    std::vector<V> values;
    values.reserve(text.size());
    for (const uint8_t byte : text)
        values.emplace_back(uint64_t{byte}, IntType::U8);
    return V(std::move(values));
}

V char_indices(string_view text) {
    Items pairs;
    for (string_view rest = text; !rest.empty(); rest.remove_prefix(utf8::decode(rest).length))
        pairs.push_back(V::pair(size_value(text.size() - rest.size()), V(utf8::decode(rest).code)));
    return V(std::move(pairs));
}

// A text is sliced by a range of byte positions only; rustc refuses `"abc".get(1)`.
Result<V> get(const Call& call) {
    const V& range = deref(call.arg());
    if (!range.is(V::Range))
        return call.wrong_kind(0, "aralık");
    return opt(slice(call.self.text(), range.bounds()));
}

// The two strings on either side of a byte position, which must lie at a character's boundary.
Result<V> split_at(const Call& call) {
    const string_view text = call.self.text();
    const int64_t middle = TRY(call.int_arg());
    if (middle < 0 || !utf8::is_boundary(text, middle))
        return panic("karakter sınırında değil");
    return V::pair(V(text.substr(0, middle)), V(text.substr(middle)));
}

} // namespace

namespace {

// Each fault's Debug text, which names its variant, and its Display text, as Rust's.
struct FaultText {
    string_view debug;
    string_view display;
};
constexpr FaultText FAULT_TEXTS[] = {
    {"ParseIntError { kind: Empty }", "cannot parse integer from empty string"},
    {"ParseIntError { kind: InvalidDigit }", "invalid digit found in string"},
    {"ParseIntError { kind: PosOverflow }", "number too large to fit in target type"},
    {"ParseIntError { kind: NegOverflow }", "number too small to fit in target type"},
    {"ParseFloatError { kind: Empty }", "cannot parse float from empty string"},
    {"ParseFloatError { kind: Invalid }", "invalid float literal"},
    {"ParseBoolError", "provided string was not `true` or `false`"},
    {"ParseCharError { kind: EmptyString }", "cannot parse char from empty string"},
    {"ParseCharError { kind: TooManyChars }", "too many characters in string"},
};
constexpr string_view FAULT_TYPE = "<FromStr>::Err";

V fault(const Vm& vm, ParseFault kind) {
    return err(V::record({V::Enum, static_cast<uint32_t>(vm.types().size() - 1), std::to_underlying(kind)}, 0));
}

} // namespace

code::TypeDef parse_fault_type() {
    code::TypeDef type{.name = std::string(FAULT_TYPE), .is_enum = true};
    for (const FaultText& text : FAULT_TEXTS)
        type.variants.push_back({std::string(text.debug), {}});
    return type;
}

std::optional<string_view> parse_fault_message(std::span<const code::TypeDef> types, const V& value) {
    if (!value.is(V::Enum) || value.shape().type() + 1 != types.size() || types.back().name != FAULT_TYPE)
        return std::nullopt;
    return FAULT_TEXTS[value.shape().variant()].display;
}

std::optional<string_view> parse_fault_type_name(std::span<const code::TypeDef> types, const V& value) {
    if (!parse_fault_message(types, value))
        return std::nullopt;
    const string_view debug = FAULT_TEXTS[value.shape().variant()].debug;
    return debug.substr(0, debug.find(' '));
}

// Without an integer type's name, an i64. As Rust's, a sign alone, and a minus before an unsigned type, is an invalid
// digit.
V parse_integer(const Vm& vm, string_view text, unsigned radix, string_view type_name) {
    const IntType type = int_type_named(type_name).value_or(IntType::Inferred);
    if (text.empty())
        return fault(vm, ParseFault::IntEmpty);
    const bool negative = text.starts_with('-') && is_signed(type);
    const string_view digits = text.substr(text.starts_with('+') || negative);
    const bool well_formed = !digits.empty() && std::ranges::all_of(digits, [&](char digit) {
        return ascii::digit_value(digit, radix).has_value();
    });
    if (!well_formed)
        return fault(vm, ParseFault::InvalidDigit);

    const auto size = base::parse<Unsigned>(digits, radix);
    const Unsigned bits = negative ? -size.value_or(0) : size.value_or(0);
    if (size && fits(static_cast<Wide>(bits), negative && bits != 0, type))
        return ok(integer_of(static_cast<Wide>(bits), type));
    return fault(vm, negative ? ParseFault::NegOverflow : ParseFault::PosOverflow);
}

namespace {

// As Rust's, which takes no white space around a number.
Result<V> parse(const Call& call) {
    const string_view text = call.self.text();
    if (call.hint == "String")
        return ok(V(string_view(call.self.text())));
    if (call.hint == "bool")
        return text == "true" || text == "false" ? ok(V(text == "true")) : fault(call.vm, ParseFault::NotBool);
    if (call.hint == "char") {
        if (utf8::count(text) == 1)
            return ok(V(utf8::decode(text).code));
        return fault(call.vm, text.empty() ? ParseFault::CharEmpty : ParseFault::TooManyChars);
    }
    if (call.hint == "f64" || call.hint == "f32") {
        const bool single = call.hint == "f32";
        const auto real = single ? base::parse_float32(text) : base::parse_float(text);
        if (!real)
            return fault(call.vm, text.empty() ? ParseFault::FloatEmpty : ParseFault::FloatInvalid);
        return ok(V(*real, single ? FloatType::F32 : FloatType::Inferred));
    }

    return parse_integer(call.vm, text, 10, call.hint);
}

constexpr Native STRING_METHODS[] = {
    {"len", of_text<[](string_view text) { return size_value(text.size()); }>},
    {"char_count", of_text<utf8::count>},
    {"is_empty", of_text<[](string_view text) { return text.empty(); }>},
    {"push", push},
    {"push_str", push_str},
    {"insert insert_str", insert},
    {"remove", remove},
    {"pop", pop},
    {"truncate", truncate},
    {"clear", [](const Call& call) { call.self.text().clear(); }},
    {"retain", retain, 1},
    {"extend", extend, 1},
    // `fmt::Write`'s, which a `use` brings to a `String` (and a `Formatter` is one here): they cannot fail.
    {"write_str",
     [](const Call& call) -> Result<V> {
         TRY(push_str(call));
         return ok(V());
     },
     1},
    {"write_char",
     [](const Call& call) -> Result<V> {
         TRY(push(call));
         return ok(V());
     },
     1},
    {"drain", drain, 1},
    {"split_off", split_off, 1},
    {"to_string", of_text<[](string_view text) { return text; }>},
    {"as_str", [](const Call& call) { return call.self; }},
    {"trim", of_text<[](string_view text) { return base::trim(text); }>},
    {"trim_start", of_text<[](string_view text) { return base::trim_start(text); }>},
    {"trim_end", of_text<[](string_view text) { return base::trim_end(text); }>},
    {"contains", with_pattern<contains>, 1},
    {"starts_with", with_pattern<starts_with>, 1},
    {"ends_with", with_pattern<ends_with>, 1},
    {"find", with_pattern<find>, 1},
    {"rfind", with_pattern<rfind>, 1},
    {"replace", replace, 2},
    {"replacen", replace, 3},
    {"repeat", repeat},
    {"split", front_only<with_pattern<split_all>, true>, 1},
    {"split_terminator", front_only<with_pattern<split_terminated>, true>, 1},
    {"splitn", front_only<splitn, false>, 2},
    {"rsplit", front_only<with_pattern<rsplit>, true>, 1},
    {"rsplitn", front_only<rsplitn, false>, 2},
    {"split_whitespace", walked<of_text<[](string_view text) { return list_of(base::words(text)); }>, Trust::None>},
    {"split_once", with_pattern<split_once>, 1},
    {"rsplit_once", with_pattern<rsplit_once>, 1},
    {"lines", walked<of_text<[](string_view text) { return list_of(base::lines(text)); }>, Trust::None>},
    {"chars", walked<[](const Call& call) -> Result<V> { return call.self; }, Trust::None>},
    {"bytes", walked<of_text<bytes>>},
    {"as_bytes", of_text<bytes>},
    {"char_indices", walked<of_text<char_indices>, Trust::None>},
    {"strip_prefix", with_pattern<strip_prefix>, 1},
    {"strip_suffix", with_pattern<strip_suffix>, 1},
    {"get", get, 1},
    {"split_at", split_at, 1},
    {"cmp", compare_method, 1},
    {"parse", parse},
    {"to_uppercase", of_text<[](string_view text) { return unicode::to_upper(text); }>},
    {"to_lowercase", of_text<[](string_view text) { return unicode::to_lower(text); }>},
    {"to_ascii_uppercase", of_text<[](string_view text) { return ascii::to_upper(text); }>},
    {"to_ascii_lowercase", of_text<[](string_view text) { return ascii::to_lower(text); }>},
    {"eq_ignore_ascii_case",
     [](const Call& call) -> Result<V> {
         return V(ascii::equals_ignoring_case(call.self.text(), TRY(call.text_arg()).text()));
     },
     1},
    {"is_ascii", of_text<[](string_view text) { return std::ranges::all_of(text, [](char c) { return c >= 0; }); }>},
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
    {"to_digit",
     [](const Call& call) -> Result<V> {
         return opt(TRY(digit_value(call)).transform([](unsigned digit) { return V(uint64_t{digit}, IntType::U32); }));
     }},
    {"len_utf8", of_char<[](char32_t code) { return size_value(utf8::encode(code).size()); }>},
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
    {"is_ascii_punctuation", of_char<ascii::is_punctuation>},
    {"is_ascii_alphanumeric", of_char<ascii::is_alphanumeric>},
    {"is_ascii_graphic", of_char<ascii::is_graphic>},
    {"is_ascii_whitespace", of_char<ascii::is_whitespace>},
    {"is_ascii_control", of_char<ascii::is_control>},
    {"is_ascii_hexdigit", of_char<ascii::is_hexdigit>},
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
