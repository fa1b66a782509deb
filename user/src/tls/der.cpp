#include "user/src/tls/der.h"

#include "base/calendar.h"
#include "base/number.h"
#include "base/try.h"
#include "base/utf8.h"

namespace kovra::tls::der {
namespace {

constexpr size_t MAX_LENGTH_BYTES = 4;

// Two-digit years from this one up are in the twentieth century.
constexpr int CENTURY_PIVOT = 50;

std::optional<size_t> read_length(base::Reader& in) {
    const uint8_t first = TRY(in.u8());
    if (first < LONG_FORM)
        return first;

    const size_t count = first - LONG_FORM;
    if (count == 0 || count > MAX_LENGTH_BYTES)
        return std::nullopt;

    size_t length = 0;
    for (const uint8_t byte : TRY(in.take(count)))
        length = length << 8 | byte;
    return length;
}

std::optional<int> read_field(base::Reader& in, size_t digits = 2) {
    return base::parse<int>(base::as_text(TRY(in.take(digits))));
}

std::optional<int> read_year(base::Reader& in, uint8_t tag) {
    if (tag == GENERALIZED_TIME)
        return read_field(in, 4);
    if (tag != UTC_TIME)
        return std::nullopt;

    const int year = TRY(read_field(in));
    return year + (year < CENTURY_PIVOT ? 2000 : 1900);
}

} // namespace

std::optional<Element> read(base::Reader& in) {
    base::Reader ahead{in.rest()};
    const uint8_t tag = TRY(ahead.u8());
    const base::Bytes content = TRY(ahead.take(TRY(read_length(ahead))));
    return Element{tag, content, TRY(in.take(ahead.position()))};
}

std::optional<Element> expect(base::Reader& in, uint8_t tag) {
    return in.peek() == tag ? read(in) : std::nullopt;
}

std::optional<base::Reader> enter(base::Reader& in, uint8_t tag) {
    return base::Reader{TRY(expect(in, tag)).content};
}

std::optional<base::Bytes> bit_string(base::Reader& in) {
    base::Reader bits = TRY(enter(in, BIT_STRING));
    TRY(bits.u8());
    return bits.rest();
}

std::optional<int64_t> parse_time(const Element& time) {
    TRY(base::utf8::checked(time.content));

    base::Reader in{time.content};
    base::CivilTime civil{.year = TRY(read_year(in, time.tag))};
    for (int* field : {&civil.month, &civil.day, &civil.hour, &civil.minute, &civil.second})
        *field = TRY(read_field(in));
    return base::to_unix(civil);
}

} // namespace kovra::tls::der
