#include "user/src/json.h"

#include "base/ascii.h"
#include "base/float.h"
#include "base/format.h"
#include "base/number.h"
#include "base/try.h"
#include "base/utf8.h"

namespace kovra::json {
namespace {

constexpr std::string_view WHITESPACE = " \t\n\r";
constexpr std::string_view NUMBER_CHARACTERS = "+-.0123456789Ee";

constexpr char32_t HIGH_SURROGATES = 0xD800;
constexpr char32_t LOW_SURROGATES = 0xDC00;
constexpr char32_t SURROGATE_RANGE = 0x400;
constexpr char32_t FIRST_SUPPLEMENTARY = 0x10000;

[[clang::no_destroy]] const Value NULL_VALUE;

class Parser {
public:
    explicit Parser(std::string_view text) : rest_(text) {}

    std::optional<Value> value(int depth = 0) {
        if (eat("["))
            return Value{TRY(array(depth + 1))};
        if (eat("{"))
            return Value{TRY(object(depth + 1))};
        if (rest_.starts_with('"'))
            return Value{TRY(string())};
        if (eat("true"))
            return Value{true};
        if (eat("false"))
            return Value{false};
        if (eat("null"))
            return Value{};
        return Value{TRY(number())};
    }

    bool at_end() const { return base::trim_start(rest_, WHITESPACE).empty(); }

private:
    // -, then 0 or digits that do not begin with 0, then a fraction of at least one digit, then an exponent.
    std::optional<double> number() {
        const std::string_view text = take(rest_.find_first_not_of(NUMBER_CHARACTERS));
        const auto digits = [&](size_t from) {
            const size_t end = text.find_first_not_of("0123456789", from);
            return end == text.npos ? text.size() : end;
        };
        size_t at = text.starts_with('-');
        const size_t whole = digits(at);
        if (whole == at || (text[at] == '0' && whole > at + 1))
            return std::nullopt;
        at = whole;
        if (at < text.size() && text[at] == '.') {
            if (digits(at + 1) == at + 1)
                return std::nullopt;
            at = digits(at + 1);
        }
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            at += at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-') ? 2 : 1;
            if (digits(at) == at)
                return std::nullopt;
            at = digits(at);
        }
        if (at != text.size())
            return std::nullopt;
        return base::parse_float(text);
    }

    std::optional<Array> array(int depth) {
        return list<Value>("]", depth, [&] { return value(depth); });
    }

    std::optional<Object> object(int depth) {
        return list<Member>("}", depth, [&]() -> std::optional<Member> {
            std::string key = TRY(string());
            if (!eat(":"))
                return std::nullopt;
            return Member{std::move(key), TRY(value(depth))};
        });
    }

    // Items with commas between them, up to and including the closing bracket.
    template <class Item>
    std::optional<std::vector<Item>> list(std::string_view closer, int depth, auto read_item) {
        if (depth > MAX_DEPTH)
            return std::nullopt;

        std::vector<Item> items;
        while (!eat(closer)) {
            if (!items.empty() && !eat(","))
                return std::nullopt;
            items.push_back(TRY(read_item()));
        }
        return items;
    }

    std::optional<std::string> string() {
        if (!eat("\""))
            return std::nullopt;

        std::string text;
        for (;;) {
            const std::string_view plain = take(rest_.find_first_of("\"\\"));
            if (std::ranges::any_of(plain, [](char byte) { return static_cast<uint8_t>(byte) < ' '; }))
                return std::nullopt;
            text += plain;
            if (TRY(next()) == '"')
                return base::utf8::is_valid(text) ? std::optional(std::move(text)) : std::nullopt;
            base::utf8::append(text, TRY(escape()));
        }
    }

    // What follows a backslash.
    std::optional<char32_t> escape() {
        switch (const uint8_t letter = TRY(next())) {
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'u': return code_point();
        case '"':
        case '\\':
        case '/': return letter;
        default: return std::nullopt;
        }
    }

    // A surrogate that is left on its own becomes U+FFFD when it is appended; one that is followed by another escape
    // that is no low surrogate is left on its own.
    std::optional<char32_t> code_point() {
        const char32_t first = TRY(hex4(rest_));
        take(4);
        const char32_t high_bits = first - HIGH_SURROGATES;
        if (high_bits >= SURROGATE_RANGE || !rest_.starts_with("\\u"))
            return first;
        const char32_t low_bits = TRY(hex4(rest_.substr(2))) - LOW_SURROGATES;
        if (low_bits >= SURROGATE_RANGE)
            return first;
        take(6);
        return FIRST_SUPPLEMENTARY + high_bits * SURROGATE_RANGE + low_bits;
    }

    // Four hexadecimal digits at the front of the text, and no sign.
    static std::optional<uint16_t> hex4(std::string_view text) {
        const std::string_view digits = text.substr(0, 4);
        if (digits.size() != 4 ||
            !std::ranges::all_of(digits, [](char c) { return base::ascii::digit_value(c, 16).has_value(); }))
            return std::nullopt;
        return base::parse<uint16_t>(digits, 16);
    }

    // Skips white space, and then takes the token if it is there.
    bool eat(std::string_view token) {
        rest_ = base::trim_start(rest_, WHITESPACE);
        return accept(token);
    }

    bool accept(std::string_view token) { return rest_.starts_with(token) && !take(token.size()).empty(); }

    std::optional<uint8_t> next() { return rest_.empty() ? std::nullopt : std::optional<uint8_t>(take(1).front()); }

    // Up to `count` bytes.
    std::string_view take(size_t count) {
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    std::string_view rest_;
};

void append_escaped(std::string& literal, char byte) {
    switch (byte) {
    case '"': literal += "\\\""; break;
    case '\\': literal += "\\\\"; break;
    case '\n': literal += "\\n"; break;
    case '\r': literal += "\\r"; break;
    case '\t': literal += "\\t"; break;
    default:
        if (static_cast<uint8_t>(byte) < ' ')
            base::append(literal, "\\u{:04x}", int{byte});
        else
            literal += byte;
    }
}

} // namespace

const Value& Value::get(std::string_view key) const {
    const Object* members = as<Object>();
    if (!members)
        return NULL_VALUE;
    const auto found = std::ranges::find(*members, key, &Member::key);
    return found == members->end() ? NULL_VALUE : found->value;
}

std::optional<Value> parse(std::string_view text) {
    Parser parser{text};
    Value value = TRY(parser.value());
    return parser.at_end() ? std::optional(std::move(value)) : std::nullopt;
}

std::string quote(std::string_view text) {
    // A JSON text is UTF-8, and a reader (this one too) refuses the whole of one with a stray byte; such a byte is
    // written as U+FFFD, as every other reader of outside text here shows it.
    std::string literal = "\"";
    for (const char byte : base::utf8::lossy(text))
        append_escaped(literal, byte);
    return literal + '"';
}

std::string object(std::initializer_list<base::TextPair> members) {
    std::vector<std::string> written;
    for (const auto& [key, value] : members)
        written.push_back(quote(key) + ':' + quote(value));
    return '{' + base::join(written, ",") + '}';
}

} // namespace kovra::json
