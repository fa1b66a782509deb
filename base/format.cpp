#include "base/format.h"

#include "base/utf8.h"

namespace base {
namespace {

// Gathers the formatter's characters and passes them on in pieces.
class Batch {
public:
    using value_type = char;

    explicit Batch(FunctionRef<void(std::string_view)> sink) : sink_(sink) {}

    void push_back(char byte) {
        if (used_ == bytes_.size())
            flush();
        bytes_[used_++] = byte;
    }

    void flush() { sink_({bytes_.data(), std::exchange(used_, 0)}); }

private:
    FunctionRef<void(std::string_view)> sink_;
    std::array<char, 128> bytes_;
    size_t used_ = 0;
};

} // namespace

void vformat_to(FunctionRef<void(std::string_view)> sink, std::string_view pattern, std::format_args args) {
    Batch batch{sink};
    std::vformat_to(std::back_inserter(batch), pattern, args);
    batch.flush();
}

std::string vformat(std::string_view pattern, std::format_args args) {
    std::string text;
    base::vformat_to([&](std::string_view piece) { text += piece; }, pattern, args);
    return text;
}

FormattedInto vformat_into(std::span<char> space, std::string_view pattern, std::format_args args) {
    size_t used = 0;
    std::optional<char> first_lost;
    const auto store = [&](std::string_view piece) {
        const size_t copied = piece.copy(space.data() + used, space.size() - used);
        used += copied;
        if (copied < piece.size() && !first_lost)
            first_lost = piece[copied];
    };
    base::vformat_to(store, pattern, args);

    for (char next = first_lost.value_or(0); used > 0 && utf8::is_continuation(next);)
        next = space[--used];
    return {used, first_lost.has_value()};
}

std::format_context::iterator detail::TextFormatter::write(std::string_view text, std::format_context& context) const {
    return format(text, context);
}

} // namespace base
