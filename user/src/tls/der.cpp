#include "user/src/tls/der.h"

#include "base/ascii.h"
#include "base/calendar.h"
#include "base/number.h"
#include "base/try.h"

namespace kovra::tls::der {
namespace {

constexpr size_t MAX_LENGTH_BYTES = 4;

// The low bits of a first tag byte that say the number follows in more bytes.
constexpr uint8_t LONG_TAG = 0x1F;

// Two-digit years from this one up are in the twentieth century (RFC 5280, 4.1.2.5.1).
constexpr int CENTURY_PIVOT = 50;

constexpr char UTC = 'Z';

std::optional<size_t> read_length(base::Reader& in) {
    const uint8_t first = TRY(in.u8());
    if (first < LONG_FORM)
        return first;

    const size_t count = first - LONG_FORM;
    if (count == 0 || count > MAX_LENGTH_BYTES)
        return std::nullopt;

    const base::Bytes bytes = TRY(in.take(count));
    size_t length = 0;
    for (const uint8_t byte : bytes)
        length = length << 8 | byte;
    // A length that a shorter form could hold is not the distinguished one.
    if (bytes.front() == 0 || length < LONG_FORM)
        return std::nullopt;
    return length;
}

std::optional<int> read_field(base::Reader& in, size_t digits = 2) {
    const std::string_view text = base::as_text(TRY(in.take(digits)));
    if (!std::ranges::all_of(text, base::ascii::is_digit))
        return std::nullopt;
    return base::parse<int>(text);
}

std::optional<int> read_year(base::Reader& in, uint8_t tag) {
    if (tag == GENERALIZED_TIME)
        return read_field(in, 4);
    if (tag != UTC_TIME)
        return std::nullopt;

    const int year = TRY(read_field(in));
    return year + (year < CENTURY_PIVOT ? 2000 : 1900);
}

int days_in(int64_t year, int month) {
    constexpr int DAYS[]{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return DAYS[month - 1] + (month == 2 && leap);
}

} // namespace

std::optional<Element> read(base::Reader& in) {
    base::Reader ahead{in.rest()};
    const uint8_t tag = TRY(ahead.u8());
    if ((tag & LONG_TAG) == LONG_TAG)
        return std::nullopt;
    const base::Bytes content = TRY(ahead.take(TRY(read_length(ahead))));
    return Element{tag, content, TRY(in.take(ahead.position()))};
}

std::optional<Element> expect(base::Reader& in, uint8_t tag) {
    return in.peek() == tag ? read(in) : std::nullopt;
}

std::optional<base::Reader> enter(base::Reader& in, uint8_t tag) {
    return base::Reader{TRY(expect(in, tag)).content};
}

std::optional<base::Reader> whole(base::Bytes bytes, uint8_t tag) {
    base::Reader in{bytes};
    base::Reader content = TRY(enter(in, tag));
    if (!in.empty())
        return std::nullopt;
    return content;
}

std::optional<base::Bytes> bit_string(base::Reader& in) {
    base::Reader bits = TRY(enter(in, BIT_STRING));
    if (TRY(bits.u8()) != 0)
        return std::nullopt;
    return bits.rest();
}

bool is_minimal_integer(base::Bytes content) {
    if (content.empty())
        return false;
    if (content.size() == 1)
        return true;
    const bool high = content[1] & 0x80;
    return !(content[0] == 0x00 && !high) && !(content[0] == 0xFF && high);
}

std::optional<bool> boolean(base::Bytes content) {
    if (content.size() != 1 || (content[0] != 0x00 && content[0] != 0xFF))
        return std::nullopt;
    return content[0] == 0xFF;
}

std::optional<int64_t> parse_time(const Element& time) {
    base::Reader in{time.content};
    base::CivilTime civil{.year = TRY(read_year(in, time.tag))};
    for (int* field : {&civil.month, &civil.day, &civil.hour, &civil.minute, &civil.second})
        *field = TRY(read_field(in));
    if (in.u8() != UTC || !in.empty())
        return std::nullopt;

    if (civil.month < 1 || civil.month > 12 || civil.day < 1 || civil.day > days_in(civil.year, civil.month) ||
        civil.hour > 23 || civil.minute > 59 || civil.second > 59)
        return std::nullopt;
    return base::to_unix(civil);
}

} // namespace kovra::tls::der
