// The reader of update manifests, which no input may talk into a path outside the system's own files.
#include "user/src/sysupdate/manifest.h"

#include "base/panic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kovra::sysupdate;
    const base::Bytes input{data, size};
    base::ensure(!verified(input, input), "an input passed for its own signature");

    const auto manifest = parse_unverified(input);
    if (!manifest)
        return 0;

    base::ensure(!manifest->version.empty(), "a manifest has no version");
    for (const Entry& entry : manifest->entries) {
        // Without "..", a path that begins in a folder stays in it whatever its volume holds.
        const std::string_view target = entry.path;
        const auto lies_in = [&](std::string_view folder) { return target.starts_with(folder); };
        base::ensure(std::ranges::none_of(::fs::components(target), [](auto name) { return name == ".."; }) &&
                         std::ranges::any_of(std::array{"/apps", "/bin", "/boot/", "/lib/", "/usr/share"}, lies_in),
                     "a path leads out of the system's files");
    }
    return 0;
}
