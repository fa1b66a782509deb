// A plain user who fills what everybody shares. Its lines begin with "hog: ".
//   hog crashes COUNT   runs itself under a name of 250 control characters, which forks COUNT children that
//                       each crash
//   hog names COUNT     makes COUNT empty files in his home under a path of about 3.5 KB of control characters
//   hog memory MIB      maps memory a MiB at a time until the kernel says no, says how much, and holds it for MIB
//                       seconds; as root, it maps MIB MiB and says whether it could
#include "base/format.h"
#include "base/number.h"
#include "user/src/fs.h"
#include "user/src/process.h"
#include "user/src/sys.h"

namespace {

using namespace kovra;

template <class... Args>
void say(base::FormatString<Args...> pattern, const Args&... args) {
    sys::log("hog: " + base::format(pattern, args...));
}

constexpr std::string_view SELF = "/bin/hog";

int crash_children(size_t count) {
    size_t crashed = 0;
    for (size_t child = 0; child < count; ++child) {
        const auto forked = process::fork();
        if (!forked)
            break;
        if (*forked == 0)
            *reinterpret_cast<volatile uint64_t*>(8) = 1;
        crashed += process::wait(*forked) < 0;
    }
    say("{} children crashed", crashed);
    return 0;
}

int crashes(size_t count) {
    const std::string copy = "/tmp/" + std::string(250, '\x01');
    const auto program = kovra::fs::read(SELF);
    if (!program || !kovra::fs::write(copy, *program) || !kovra::fs::chmod(copy, 0755))
        return 1;
    const std::string number = base::format("{}", count);
    const std::string_view words[] = {copy, "children", number};
    const auto started = process::spawn(copy, words);
    return started ? int(process::wait(*started)) : 1;
}

int names(size_t count) {
    std::string folder = "/home/" + process::username();
    for (size_t level = 0; level < 14; ++level) {
        folder += "/" + std::string(250, '\x01');
        if (!kovra::fs::mkdir(folder))
            return 1;
    }
    size_t made = 0;
    for (size_t file = 0; file < count; ++file)
        made += kovra::fs::write(base::format("{}/{}", folder, file), "").has_value();
    say("{} names made", made);
    return 0;
}

uint64_t map_mib() {
    return sys::call(sys::Call::Mmap, uint64_t{1} << 20).value_or(0);
}

int memory(size_t count) {
    if (process::uid() == 0) {
        size_t mapped = 0;
        while (mapped < count && map_mib() != 0)
            ++mapped;
        say("root mapped {} of {} MiB", mapped, count);
        return mapped == count ? 0 : 1;
    }
    size_t held = 0;
    while (map_mib() != 0)
        ++held;
    say("{} MiB held", held);
    sys::sleep_ms(count * 1000);
    return 0;
}

} // namespace

int kovra::main(Arguments arguments) {
    const std::string_view command = arguments.size() > 2 ? std::string_view{arguments[1]} : "";
    const size_t count = arguments.size() > 2 ? base::parse<size_t>(arguments[2]).value_or(0) : 0;
    if (command == "crashes")
        return crashes(count);
    if (command == "children")
        return crash_children(count);
    if (command == "names")
        return names(count);
    if (command == "memory")
        return memory(count);
    return 2;
}
