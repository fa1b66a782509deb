#include "base/panic.h"

namespace base {

void vpanic(std::string_view pattern, std::format_args args, std::source_location where) {
    FixedText<512> message;
    message.vappend(pattern, args);
    on_panic(message.view(), where);
}

} // namespace base
