#include "net/address.h"

#include "base/format.h"
#include "base/number.h"
#include "base/text.h"
#include "base/try.h"

namespace net::wire {

std::optional<Ipv4> Ipv4::parse(std::string_view text) {
    Ipv4 address;
    const auto numbers = base::split(text, ".");
    if (numbers.size() != address.bytes.size())
        return std::nullopt;

    for (size_t index = 0; index < numbers.size(); ++index)
        address.bytes[index] = TRY(base::parse<uint8_t>(numbers[index]));
    return address;
}

std::string Ipv4::to_string() const {
    return base::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::string Mac::to_string() const {
    std::string text;
    for (const uint8_t byte : bytes)
        base::append(text, "{}{:02x}", text.empty() ? "" : ":", byte);
    return text;
}

} // namespace net::wire
