// Writes, renames and removes files until the power goes: `scribbler FOLDER`. It logs each file that it has closed for
// good; file N holds N * 4099 % 150000 bytes, which count upwards from N.
#include <numeric>

#include "base/panic.h"
#include "user/src/fs.h"
#include "user/src/process.h"

int kovra::main(Arguments arguments) {
    const std::string folder{arguments[1]};
    base::ensure(fs::mkdir(folder).has_value(), "cannot make the folder");

    for (uint64_t number = 0;; ++number) {
        std::vector<uint8_t> bytes(number * 4099 % 150'000);
        std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(number));

        const std::string scratch = folder + "/scratch";
        base::ensure(fs::mkdir(scratch) && fs::write(scratch + "/waste", bytes) &&
                         fs::write(scratch + "/draft", bytes) &&
                         fs::rename(scratch + "/draft", base::format("{}/{}", folder, number)),
                     "cannot write");
        sys::log(base::format("scribbler: closed {}", number));
        base::ensure(fs::remove(scratch + "/waste") && fs::remove(scratch), "cannot remove");
    }
}
