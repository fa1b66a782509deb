// copy_bytes FROM TO SIZE: copies a file into another, or into a device, in writes of that size.
#include "base/number.h"
#include "user/src/fs.h"
#include "user/src/io.h"
#include "user/src/process.h"

namespace {

using kovra::Result;

Result<> copy(std::string_view from, std::string_view to, size_t size) {
    const std::vector<uint8_t> bytes = TRY(kovra::fs::read(from));
    const kovra::fs::File target = TRY(kovra::fs::File::open(to, abi::OPEN_WRITE));
    for (size_t start = 0; start < bytes.size(); start += size)
        TRY(target.write_all(std::span(bytes).subspan(start, std::min(size, bytes.size() - start))));
    return {};
}

} // namespace

int kovra::main(Arguments arguments) {
    const Result<> outcome = copy(arguments[1], arguments[2], base::parse<size_t>(arguments[3]).value());
    io::print("copy_bytes: {}\n", outcome ? "done" : kovra::fs::error_text(outcome.error()));
    return outcome ? 0 : 1;
}
