// Reading format strings and writing values.
#include "user/src/zyl/vm/text.h"

#include <algorithm>
#include <charconv>

#include "base/ascii.h"
#include "base/float.h"
#include "base/format.h"
#include "base/text.h"
#include "base/try.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "user/src/zyl/vm/integers.h"
#include "user/src/zyl/vm/operations.h"
#include "user/src/zyl/vm/table.h"
#include "user/src/zyl/vm/vm.h"

namespace kovra::zyl::vm {
namespace {

constexpr size_t MAX_WIDTH = 1 << 24;
constexpr size_t MAX_PRECISION = 65'535;

bool eat(std::string_view& text, std::string_view prefix) {
    const auto rest = base::strip_prefix(text, prefix);
    text = rest.value_or(text);
    return rest.has_value();
}

// A number too large to be used stops growing, and is refused when the placeholder is filled.
size_t eat_count(std::string_view& text) {
    size_t count = 0;
    for (; !text.empty() && base::ascii::is_digit(text.front()); text.remove_prefix(1))
        count = std::min(count * 10 + (text.front() - '0'), MAX_WIDTH + 1);
    return count;
}

Spec::Align eat_alignment(std::string_view& text) {
    using enum Spec::Align;
    return eat(text, "<") ? Left : eat(text, "^") ? Centre : eat(text, ">") ? Right : ByKind;
}

std::string repeated(char32_t fill, size_t count) {
    return base::utf8::encode(std::u32string(count, fill));
}

} // namespace

std::optional<Spec> parse_spec(std::string_view text) {
    Spec spec;
    if (text.empty())
        return spec;

    const auto first = base::utf8::decode(text);
    std::string_view after_fill = text.substr(first.length);
    spec.align = eat_alignment(after_fill);
    if (spec.align != Spec::Align::ByKind) {
        spec.fill = first.code;
        text = after_fill;
    } else {
        spec.align = eat_alignment(text);
    }

    spec.sign = eat(text, "+");
    spec.zero = eat(text, "0");
    spec.width = eat_count(text);
    if (eat(text, "."))
        spec.precision = eat_count(text);

    if (text == "x" || text == "X" || text == "b" || text == "o")
        spec.radix_letter = text.front();
    else if (text == "?")
        spec.style = Style::Debug;
    else if (!text.empty())
        return std::nullopt;
    return spec;
}

std::string unsupported_spec(std::string_view spec) {
    return base::format("desteklenmeyen biçim belirtimi '{{:{}}}'", spec);
}

Template::Template(std::string_view text) {
    while (!text.empty()) {
        if (eat(text, "{{")) {
            text_after += '{';
        } else if (eat(text, "}}")) {
            text_after += '}';
        } else if (eat(text, "{")) {
            const auto [inside, rest] = base::split_once(text, "}").value_or(base::TextPair(text, ""));
            const std::string_view spec = base::split_once(inside, ":").value_or(base::TextPair()).second;
            const auto parsed = parse_spec(spec);
            placeholders.push_back({std::exchange(text_after, {}), parsed.value_or(Spec{}),
                                    parsed && parsed->style == Style::Display, parsed ? "" : std::string(spec)});
            text = rest;
        } else {
            text_after += text.front();
            text.remove_prefix(1);
        }
    }
}

std::span<const std::string> field_names(std::span<const code::TypeDef> types, const V& value) {
    if (!value.has_named_type())
        return {};
    const code::TypeDef& type = types[value.shape().type()];
    return type.is_enum ? type.variants[value.shape().variant()].fields : type.fields;
}

void Printer::number(std::integral auto value, int radix) {
    char digits[64];
    out_.append(digits, std::to_chars(digits, std::end(digits), value, radix).ptr);
}

namespace {

// The fewest digits that read back as the same float of its type.
void append_float(std::string& out, double value, bool single) {
    if (single)
        base::append_float32(out, value);
    else
        base::append_float(out, value);
}

} // namespace

// As Rust's Debug: an exponent for magnitudes from 1e16 up and below 1e-4 (as the type holds those), else a point
// with a digit at least after it.
void Printer::debug_float(double value, bool single) {
    const double magnitude = __builtin_fabs(value);
    const double smallest_plain = single ? double(1e-4f) : 1e-4;
    if (value != 0 && __builtin_isfinite(value) && (magnitude >= 1e16 || magnitude < smallest_plain))
        return exponent_float(value, single);
    const size_t start = out_.size();
    append_float(out_, value, single);
    if (__builtin_isfinite(value) && out_.find('.', start) == std::string::npos)
        out_ += ".0"; // the shortest digits of a whole number, as "16777216.0" and "303579620.0" of an f32
}

// The fewest digits that read back, as "1.25e-5": those of the plain form, with the exponent that places the point.
void Printer::exponent_float(double value, bool single) {
    std::string plain;
    append_float(plain, value, single);
    if (plain.starts_with('-')) {
        out_ += '-';
        plain.erase(0, 1);
    }
    const size_t point = std::min(plain.find('.'), plain.size());
    std::string digits = plain.substr(0, point) + plain.substr(std::min(point + 1, plain.size()));
    const size_t first = digits.find_first_not_of('0');
    const auto exponent = static_cast<int64_t>(point) - static_cast<int64_t>(first) - 1;
    digits = digits.substr(first, digits.find_last_not_of('0') + 1 - first);
    out_ += digits.front();
    if (digits.size() > 1)
        out_.append(".").append(digits, 1);
    out_ += 'e';
    number(exponent);
}

// As Rust's Debug text: the usual escapes, and `\u{…}` for what a reader would not see or would see joined to the
// character before it. `quote` is the one that the text stands between, which is escaped too.
void Printer::debug_character(char32_t code, char32_t quote) {
    static constexpr std::pair<char32_t, char> SHORT_ESCAPES[] = {
        {U'\0', '0'}, {U'\t', 't'}, {U'\r', 'r'}, {U'\n', 'n'}, {U'\\', '\\'}};
    if (const auto* escape = std::ranges::find(SHORT_ESCAPES, code, &std::pair<char32_t, char>::first);
        escape != std::end(SHORT_ESCAPES)) {
        out_.append("\\").push_back(escape->second);
    } else if (code == quote) {
        out_ += '\\';
        base::utf8::append(out_, code);
    } else if (!base::unicode::is_printable(code) || base::unicode::is_grapheme_extend(code)) {
        out_ += "\\u{";
        number(uint32_t{code}, 16);
        out_ += '}';
    } else {
        base::utf8::append(out_, code);
    }
}

void Printer::debug_text(std::string_view text) {
    out_ += '"';
    for (const char32_t code : base::utf8::chars(text))
        debug_character(code, U'"');
    out_ += '"';
}

namespace {

// What a Debug placeholder's width, sign and precision apply to: numbers, truth values and units, wherever they stand
// inside the value. Texts and characters are never padded there.
bool takes_debug_spec(const V& value) {
    return value.is_number() || value.is(V::Bool) || value.is(V::Unit) || value.is(V::Duration);
}

// What a precision cuts to that many characters, as Rust's `pad` does: the text of a string, a character or a truth
// value (and of a `parse` error), and the Debug text of a truth value or a unit, which Rust writes through `pad` too.
bool cut_by_precision(const V& value, Style style, std::span<const code::TypeDef> types) {
    if (value.is(V::Bool))
        return true;
    if (style == Style::Debug)
        return value.is(V::Unit);
    return value.is(V::Str) || value.is(V::Char) || parse_fault_message(types, value);
}

// Rust's `{}` shows only what implements Display: a number, a character, a truth value, a text, and a value of a type
// that writes its own `fmt` (which has written it by now) or of the library's errors. A list, a tuple, a map, an
// `Option`, a unit, an iterator or a record without its own `fmt`, which rustc refuses there, is a panic that names it.
[[gnu::noinline]] Result<void> check_display(const V& value, std::span<const code::TypeDef> types) {
    if (value.is(V::Duration) || value.is(V::Instant) || parse_fault_message(types, value))
        return {}; // which say themselves what they show
    return panic(base::format("'{{}}' {} göstermez: Rust'ta Display gerçeklemez ('{{:?}}' ile gösterin)",
                              kind_name(value, types)));
}

// An Rc and a `&mut` show what they hold; a RefCell and a Cell show themselves around it, as Rust's Debug does.
const V* shown_holder(const V& wrapped) {
    for (const V* link = &wrapped; link->is(V::Ref); link = &link->content()) {
        if (link->holder() == V::Holder::RefCell || link->holder() == V::Holder::Cell)
            return link;
    }
    return nullptr;
}

} // namespace

Result<void> Printer::show(const V& wrapped, Style style) {
    const bool debug = style == Style::Debug;
    if (const V* holder = debug ? shown_holder(wrapped) : nullptr) {
        const Descent descent;
        TRY(descent.check());
        out_ += holder->holder() == V::Holder::Cell ? "Cell { value: " : "RefCell { value: ";
        if (holder->holder() == V::Holder::RefCell && holder->is_lent_exclusively())
            out_ += "<borrowed>"; // as Rust's, which cannot read it then
        else
            TRY(show(holder->content(), Style::Debug));
        out_ += " }";
        return {};
    }
    const V& value = deref(wrapped);
    if (debug && leaf_spec_ && takes_debug_spec(value)) {
        const Spec* spec = std::exchange(leaf_spec_, nullptr);
        const Result<void> shown = show(value, *spec);
        leaf_spec_ = spec;
        return shown;
    }
    switch (value.kind()) {
    case V::Unit: out_ += "()"; break;
    case V::Int:
        if (value.is_wide())
            append_integer(out_, value);
        else if (is_unsigned_wide(value.int_type()))
            number(static_cast<uint64_t>(value.integer()));
        else
            number(value.integer());
        break;
    case V::Float:
        if (debug)
            debug_float(value.real(), value.is_f32());
        else
            append_float(out_, value.real(), value.is_f32());
        break;
    case V::Bool: out_ += value.is_true() ? "true" : "false"; break;
    case V::Char:
        if (debug) {
            out_ += '\'';
            debug_character(value.character(), U'\'');
            out_ += '\'';
        } else {
            base::utf8::append(out_, value.character());
        }
        break;
    case V::Str:
        TRY(check_text_size(out_.size() + value.text().size()));
        if (debug)
            debug_text(value.text());
        else
            out_ += value.text();
        break;
    case V::Range: {
        const Bounds& range = value.bounds();
        if (!(range.form & Bounds::NO_START))
            TRY(show(range.element(range.start), Style::Debug));
        out_ += range.form & Bounds::THROUGH ? "..=" : "..";
        if (!range.is_endless())
            TRY(show(range.element(range.end), Style::Debug));
        break;
    }
    // A closure or a function has no `Debug` in Rust, and a walk's or an entry's would show the library's inner
    // types, which the machine does not have: each stops rather than print a text of its own.
    case V::Fn: return panic("bir işlev ya da kapanış gösterilemez: Rust'ta Debug gerçeklemez");
    case V::Iterator:
        if (value.walks_plainly() && value.cursor().arguments) { // the arguments that are left
            const Cursor& cursor = value.cursor();
            std::vector<V> left;
            for (uint64_t at = cursor.end - cursor.left; at < cursor.end; ++at)
                left.push_back(cursor.snapshot[at]);
            out_ += "Args { inner: ";
            TRY(show(V(std::move(left)), Style::Debug));
            out_ += " }";
        } else {
            return panic("bir yineleyici gösterilemez: Rust'ın gösterdiği iç yapı burada yok; önce toplayın (collect)");
        }
        break;
    case V::Stdin: out_ += "Stdin"; break;
    case V::Entry: return panic("bir eşleme girdisi (entry) gösterilemez: Rust'ın gösterdiği iç yapı burada yok");
    case V::Duration:
    case V::Instant:
        if (!debug) // Rust's have no Display
            return panic(
                base::format("{} yalnızca {{:?}} ile gösterilir", value.is(V::Duration) ? "Duration" : "Instant"));
        if (value.is(V::Duration))
            append_duration(out_, value.nanoseconds(), std::nullopt);
        else
            append_instant(out_, value.nanoseconds());
        break;
    default: TRY(compound(value, style));
    }
    return check_text_size(out_.size());
}

Result<void> Printer::compound(const V& value, Style style) {
    const Descent descent;
    TRY(descent.check());
    switch (value.kind()) {
    case V::List: return sequence("[", value.list().view(), "]");
    case V::Tuple: return sequence("(", value.fields(), value.fields().size() == 1 ? ",)" : ")");
    case V::Map: return map(value);
    default:
        if (const auto message = style == Style::Display ? parse_fault_message(types_, value) : std::nullopt) {
            out_ += *message;
            return {};
        }
        return record(value);
    }
}

Result<void> Printer::sequence(std::string_view open, std::span<const V> values, std::string_view close) {
    out_ += open;
    for (std::string_view separator; const V& value : values) {
        out_ += std::exchange(separator, ", ");
        TRY(show(value, Style::Debug));
    }
    out_ += close;
    return {};
}

Result<void> Printer::record(const V& value) {
    if (vm_) {
        if (const auto own = TRY(vm_->own_debug(value))) {
            out_ += own->text();
            return {};
        }
    }
    const code::TypeDef& type = types_[value.shape().type()];
    out_ += type.is_enum ? type.variants[value.shape().variant()].name : type.name;

    const auto names = field_names(types_, value);
    if (names.empty())
        return {};
    if (!names.front().empty() && base::ascii::is_digit(names.front().front()))
        return sequence("(", value.fields(), ")");

    for (size_t position = 0; position < names.size(); ++position) {
        out_.append(position == 0 ? " { " : ", ").append(names[position]).append(": ");
        TRY(show(value.fields()[position], Style::Debug));
    }
    out_ += " }";
    return {};
}

Result<void> Printer::map(const V& value) {
    out_ += '{';
    TRY(value.table().order());
    for (std::string_view separator; const Table::Pair& pair : value.table().pairs()) {
        out_ += std::exchange(separator, ", ");
        TRY(show(pair.key, Style::Debug));
        if (!value.shape().has(V::Shape::IS_SET)) {
            out_ += ": ";
            TRY(show(pair.value, Style::Debug));
        }
    }
    out_ += '}';
    return {};
}

Result<void> Printer::show(const V& wrapped, const Spec& spec) {
    if (spec.width > MAX_WIDTH || spec.precision > MAX_PRECISION)
        return panic("biçim genişliği çok büyük");

    const V& value = deref(wrapped);
    if (spec.style == Style::Debug && (!takes_debug_spec(value) || shown_holder(wrapped))) {
        // As Rust's Debug does: the width, sign and precision go to the numbers inside, one by one.
        const Spec* outer = std::exchange(leaf_spec_, &spec);
        const Result<void> shown = show(wrapped, Style::Debug);
        leaf_spec_ = outer;
        return shown;
    }

    // Numbers, truth values, characters and texts, which lie together among the kinds, pass at once.
    if (spec.style == Style::Display && (value.kind() < V::Int || value.kind() > V::Str)) [[unlikely]]
        TRY(check_display(value, types_));

    const size_t start = out_.size();
    if (spec.sign && value.is_number() && as_f(value) >= 0 && !__builtin_signbit(as_f(value)))
        out_ += '+';
    TRY(unpadded(value, spec));
    if (spec.width > 0)
        pad(start, value.is_number(), spec);
    return {};
}

Result<void> Printer::unpadded(const V& value, const Spec& spec) {
    if (spec.radix_letter != 0 && !value.is_integer())
        return panic(base::format("'{{:{}}}' biçimi yalnızca tamsayı gösterir", spec.radix_letter));
    if (spec.radix_letter != 0) {
        const size_t start = out_.size();
        const int radix = spec.radix_letter == 'b' ? 2 : spec.radix_letter == 'o' ? 8 : 16;
        append_bits(out_, bits_of_type(value), radix);
        if (spec.radix_letter == 'X')
            out_.replace(start, out_.npos, base::ascii::to_upper(std::string_view(out_).substr(start)));
    } else if (spec.precision && value.is_float()) {
        base::append_fixed(out_, as_f(value), *spec.precision);
    } else if (spec.precision && value.is(V::Duration) && spec.style == Style::Debug) {
        append_duration(out_, value.nanoseconds(), *spec.precision);
    } else if (spec.precision && cut_by_precision(value, spec.style, types_)) {
        const size_t start = out_.size();
        TRY(show(value, spec.style));
        out_.resize(start + base::utf8::first(std::string_view(out_).substr(start), *spec.precision).size());
    } else {
        return show(value, spec.style);
    }
    return {};
}

// Widens the text that begins at `start`.
void Printer::pad(size_t start, bool is_number, const Spec& spec) {
    using enum Spec::Align;
    const std::string_view text = std::string_view(out_).substr(start);
    const size_t missing = spec.width - std::min(base::utf8::count(text), spec.width);

    // As the zero flag is for numbers alone, it wins over any alignment there, and counts for nothing elsewhere.
    if (spec.zero && is_number) {
        out_.insert(start + (text.starts_with('+') || text.starts_with('-')), missing, '0');
        return;
    }

    const Spec::Align align = spec.align != ByKind ? spec.align : is_number ? Right : Left;
    const size_t before = align == Right ? missing : align == Centre ? missing / 2 : 0;
    out_.insert(start, repeated(spec.fill, before));
    out_ += repeated(spec.fill, missing - before);
}

} // namespace kovra::zyl::vm
