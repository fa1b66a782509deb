// Work for the disks: files whose contents the host can check afterwards, and a measure of speed.
#include "base/format.h"
#include "base/math.h"
#include "base/number.h"
#include "tests/guests/check.h"
#include "user/src/fs.h"

namespace {

using namespace kovra;

constexpr size_t WRITERS = 2;
constexpr size_t FILES = 6;

std::vector<uint8_t> pattern(size_t number) {
    std::vector<uint8_t> bytes(number * number * 9001);
    for (size_t index = 0; index < bytes.size(); ++index)
        bytes[index] = (index + number) % 251;
    return bytes;
}

void fill_folder(const std::string& folder) {
    CHECK(kovra::fs::mkdir(folder));
    for (size_t number = 0; number < FILES; ++number) {
        const std::string path = base::format("{}/Şarkı numarası {}.bin", folder, number);
        CHECK(kovra::fs::write(path, "to be replaced"));
        CHECK(kovra::fs::write(folder + "/draft", pattern(number)));
        CHECK(kovra::fs::rename(folder + "/draft", path));
        CHECK(kovra::fs::read(path) == pattern(number));
    }
}

// In each of the given folders at the same time, several processes fill a folder "writerN".
void fill(Arguments folders) {
    std::vector<process::Id> writers;
    for (const std::string_view folder : folders) {
        for (size_t writer = 0; writer < WRITERS; ++writer)
            writers.push_back(guest::start_child([&] { fill_folder(base::format("{}/writer{}", folder, writer)); }));
    }
    for (const process::Id writer : writers)
        CHECK(process::wait(writer) == 0);
}

// Arguments: a path and a size in MiB.
void speed(Arguments arguments) {
    const std::string_view path = arguments[0];
    const uint64_t mebibytes = base::parse<uint64_t>(arguments[1]).value();
    std::vector<uint8_t> chunk(64 * base::KIB);

    const auto measure = [&](std::string_view what, auto transfer) {
        const uint64_t start = sys::now_ns();
        for (uint64_t done = 0; done < mebibytes * base::MIB; done += chunk.size())
            CHECK(transfer() == chunk.size());
        io::print("{} {} MiB {}: {} us\n", path, mebibytes, what, (sys::now_ns() - start) / 1000);
    };

    const auto file = kovra::fs::File::open(path, kovra::fs::REPLACE | abi::OPEN_READ).value();
    measure("write", [&] { return file.write(chunk); });
    CHECK(file.seek(0));
    measure("read", [&] { return file.read(chunk); });
    CHECK(kovra::fs::remove(path));
}

// Small files and directories, as bench/linux-peer does them on Linux: 10,000 files of 1 KiB each created, written and
// closed, then removed; a stat by path in a folder of 10,000; and a listing, warm, of folders of 2,500, 10,000 and
// 40,000. A listing here brings each entry's stat with it, so the peer's listing stats every entry too.
// Argument: the folder to work in.
void small_files(Arguments arguments) {
    constexpr size_t FILES = 10'000;
    constexpr size_t STATS = 1'000;
    constexpr size_t LISTINGS[] = {2'500, 10'000, 40'000};
    const std::string folder{arguments[0]};
    const std::vector<uint8_t> kibibyte(base::KIB, 'k');
    // Each name is made in a buffer on the stack, as the peer's program does, so that only the calls are timed.
    const auto name = [&](std::string_view in, size_t number) {
        base::FixedText<96> text;
        text.append("{}/f{}", in, number);
        return text;
    };
    const auto report = [](std::string_view what, uint64_t start, uint64_t count = 1) {
        io::print("small: {}: {} ns\n", what, (sys::now_ns() - start) / count);
    };

    const std::string files = folder + "/files";
    CHECK(kovra::fs::mkdir_all(files));
    uint64_t start = sys::now_ns();
    for (size_t number = 0; number < FILES; ++number) {
        const auto file = kovra::fs::File::open(name(files, number).view(), kovra::fs::REPLACE);
        CHECK(file && file->write_all(kibibyte));
    }
    report("create", start);

    start = sys::now_ns();
    for (size_t number = 0; number < STATS; ++number)
        CHECK(kovra::fs::stat(name(files, number * 7 % FILES).view()));
    report("stat", start, STATS);

    start = sys::now_ns();
    for (size_t number = 0; number < FILES; ++number)
        CHECK(kovra::fs::remove(name(files, number).view()));
    report("remove", start);

    for (const size_t count : LISTINGS) {
        const std::string listed = base::format("{}/list{}", folder, count);
        CHECK(kovra::fs::mkdir(listed));
        for (size_t number = 0; number < count; ++number)
            CHECK(kovra::fs::write(name(listed, number).view(), ""));
        CHECK(kovra::fs::read_dir(listed)); // the warm-up
        start = sys::now_ns();
        const auto entries = kovra::fs::read_dir(listed);
        report(base::format("list {}", count), start);
        CHECK(entries && entries->size() == count);
    }
}

constexpr guest::Command COMMANDS[] = {{"fill", fill}, {"speed", speed}, {"small", small_files}};

} // namespace

int kovra::main(Arguments arguments) {
    return guest::run_command(COMMANDS, arguments);
}
