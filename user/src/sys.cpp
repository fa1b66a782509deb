#include "user/src/sys.h"

#include "base/utf8.h"

namespace kovra::sys {

uint64_t uptime_ms() {
    return call(Call::Uptime).value_or(0);
}

uint64_t now_ns() {
    return call(Call::NowNs).value_or(0);
}

int64_t unix_time() {
    return call(Call::Time).value_or(0);
}

void sleep_ms(uint64_t milliseconds) {
    while (milliseconds > 0) {
        const uint64_t stretch = std::min(milliseconds, abi::MAX_SLEEP_MS);
        call_unchecked(Call::Sleep, stretch);
        milliseconds -= stretch;
    }
}

Result<> log(std::string_view line) {
    TRY(call(Call::Log, line));
    return {};
}

Result<> random(base::MutableBytes bytes) {
    while (!bytes.empty()) {
        const base::MutableBytes piece = bytes.first(std::min(bytes.size(), abi::MAX_RANDOM_BYTES));
        TRY(call(Call::Random, piece));
        bytes = bytes.subspan(piece.size());
    }
    return {};
}

abi::SysInfo sysinfo() {
    abi::SysInfo record{};
    call_unchecked(Call::SysInfo, &record);
    return record;
}

Result<std::string> info(abi::InfoSelector selector) {
    constexpr size_t USUAL_SIZE = 8192;
    std::vector<uint8_t> text(USUAL_SIZE);
    for (;;) {
        const uint64_t length = TRY(call(Call::Info, selector, std::span(text)));
        const bool complete = length <= text.size();
        text.resize(length);
        if (complete)
            return base::utf8::lossy(text);
    }
}

} // namespace kovra::sys
