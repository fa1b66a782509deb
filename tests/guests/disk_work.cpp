// Work for the disks: files whose contents the host can check afterwards, and a measure of speed.
#include <algorithm>
#include <array>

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

// Arguments: a path and a size in MiB. The file is written, read and removed, each timed.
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
    const uint64_t start = sys::now_ns();
    CHECK(kovra::fs::remove(path));
    io::print("{} {} MiB remove: {} us\n", path, mebibytes, (sys::now_ns() - start) / 1000);
}

// Small files, as bench/linux-peer does them on Linux: 10,000 files of 1 KiB each created, written and closed, then
// removed. Argument: the folder to work in.
void small_files(Arguments arguments) {
    constexpr size_t FILES = 10'000;
    const std::string folder{arguments[0]};
    const std::vector<uint8_t> kibibyte(base::KIB, 'k');
    // Each name is made in a buffer on the stack, as the peer's program does, so that only the calls are timed.
    const auto name = [&](std::string_view in, size_t number) {
        base::FixedText<96> text;
        text.append("{}/f{}", in, number);
        return text;
    };
    const auto report = [](std::string_view what, uint64_t start) {
        io::print("small: {}: {} ns\n", what, sys::now_ns() - start);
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
    for (size_t number = 0; number < FILES; ++number)
        CHECK(kovra::fs::remove(name(files, number).view()));
    report("remove", start);
}

// Stat by path where the folders around the work are many, as bench/linux-peer does it on Linux: round robin across
// 80 folders of 250 files, 1,000 of 20 and 6,000 of 2, then one path 32 names deep, again and again, two such paths in
// turn, the first after a 1-byte write elsewhere on the volume before each stat, and beside a second process that
// stats its way round robin through the 6,000 folders. The folders are made first, then each row times its stats
// alone. Arguments: the folder to work in, and the volume's kind, which names the rows.
void walks(Arguments arguments) {
    constexpr size_t STATS = 2'000;
    constexpr size_t DEPTH = 32;
    constexpr size_t READER_STATS = 30'000; // longer than the stats timed beside it take
    using Path = base::FixedText<256>;
    const std::string_view base = arguments[0];
    const std::string_view kind = arguments[1];
    const auto report = [&](std::string_view what, uint64_t nanoseconds) {
        io::print("lookups: {} {}: {} ns\n", kind, what, nanoseconds / STATS);
    };
    const auto timed = [&](std::string_view what, auto path_of) {
        const uint64_t start = sys::now_ns();
        for (size_t number = 0; number < STATS; ++number)
            CHECK(kovra::fs::stat(path_of(number).view()));
        report(what, sys::now_ns() - start);
    };

    constexpr std::pair<size_t, size_t> SHAPES[] = {{80, 250}, {1'000, 20}, {6'000, 2}};
    const auto file = [&](size_t folders, size_t folder, size_t number) {
        Path path;
        path.append("{}/rr{}/d{}/f{}", base, folders, folder, number);
        return path;
    };
    // Each folder in turn, and in each a file further on than the last time.
    const auto round_robin = [&](size_t folders, size_t files, size_t number) {
        return file(folders, number % folders, (number / folders * 7 + number) % files);
    };
    for (const auto [folders, files] : SHAPES) {
        CHECK(kovra::fs::mkdir(base::format("{}/rr{}", base, folders)));
        for (size_t folder = 0; folder < folders; ++folder) {
            CHECK(kovra::fs::mkdir(base::format("{}/rr{}/d{}", base, folders, folder)));
            for (size_t number = 0; number < files; ++number)
                CHECK(kovra::fs::write(file(folders, folder, number).view(), ""));
        }
        timed(base::format("round robin {}", folders),
              [&](size_t number) { return round_robin(folders, files, number); });
    }

    // Below the folder: deepN, then 30 folders, then the file, 32 names.
    Path deep[2];
    for (size_t which = 0; which < 2; ++which) {
        deep[which].append("{}/deep{}", base, which);
        CHECK(kovra::fs::mkdir(deep[which].view()));
        for (size_t level = 1; level < DEPTH - 1; ++level) {
            deep[which].append("/l{}", level);
            CHECK(kovra::fs::mkdir(deep[which].view()));
        }
        deep[which].append("/leaf");
        CHECK(kovra::fs::write(deep[which].view(), ""));
    }
    timed("depth 32 repeated", [&](size_t) { return deep[0]; });
    timed("depth 32 alternated", [&](size_t number) { return deep[number % 2]; });

    const auto elsewhere = kovra::fs::File::open(base::format("{}/elsewhere", base), kovra::fs::REPLACE);
    CHECK(elsewhere);
    uint64_t stats = 0;
    for (size_t number = 0; number < STATS && elsewhere; ++number) {
        CHECK(elsewhere->write(base::as_bytes("w")) == 1u);
        const uint64_t start = sys::now_ns();
        CHECK(kovra::fs::stat(deep[0].view()));
        stats += sys::now_ns() - start;
    }
    report("depth 32 after a write", stats);

    const std::string reading = base::format("{}/reading", base);
    const auto [folders, files] = SHAPES[2];
    const process::Id reader = guest::start_child([&] {
        CHECK(kovra::fs::write(reading, ""));
        for (size_t number = 0; number < READER_STATS; ++number)
            CHECK(kovra::fs::stat(round_robin(folders, files, number).view()));
    });
    while (!kovra::fs::exists(reading)) {
    }
    timed("depth 32 beside a reader", [&](size_t) { return deep[0]; });
    CHECK(process::wait(reader) == 0);
    CHECK(kovra::fs::remove(reading));
}

// Lookups and listings as a folder grows, as bench/linux-peer does them on Linux: empty files f0, f1, ... made one
// after the other in one folder, and at each size on the way a stat by path of 1,000 of them, or a listing, warm, of
// all. A listing here brings each entry's stat with it, so the peer's listing stats every entry too.
// Argument: the folder to work in.
void grown(Arguments arguments) {
    constexpr size_t STATS = 1'000;
    constexpr size_t STAT_SIZES[] = {100, 1'000, 10'000, 128'000};
    constexpr size_t LISTING_SIZES[] = {2'000, 8'000, 32'000, 128'000};
    const std::string folder = base::format("{}/grown", arguments[0]);
    const auto name = [&](size_t number) {
        base::FixedText<96> text;
        text.append("{}/f{}", folder, number);
        return text;
    };

    CHECK(kovra::fs::mkdir(folder));
    size_t made = 0;
    for (const size_t size : std::array{100, 1'000, 2'000, 8'000, 10'000, 32'000, 128'000}) {
        for (; made < size; ++made)
            CHECK(kovra::fs::write(name(made).view(), ""));
        if (std::ranges::contains(STAT_SIZES, size)) {
            const uint64_t start = sys::now_ns();
            for (size_t number = 0; number < STATS; ++number)
                CHECK(kovra::fs::stat(name(number * 7 % size).view()));
            io::print("lookups: stat {}: {} ns\n", size, (sys::now_ns() - start) / STATS);
        }
        if (std::ranges::contains(LISTING_SIZES, size)) {
            CHECK(kovra::fs::read_dir(folder)); // the warm-up
            const uint64_t start = sys::now_ns();
            const auto entries = kovra::fs::read_dir(folder);
            io::print("lookups: list {}: {} ns\n", size, sys::now_ns() - start);
            CHECK(entries && entries->size() == size);
        }
    }
}

// Empty files made one after the other in one new folder, as bench/linux-peer makes them on Linux, and the time per
// name of the first half and of the whole. The names are F0, F1, ...: on FAT32 each is its own short name and takes
// one slot, so that a folder holds as many as it can. Arguments: the folder to work in, the volume's kind, the count.
void names(Arguments arguments) {
    const std::string folder = base::format("{}/names", arguments[0]);
    const std::string_view kind = arguments[1];
    const size_t count = base::parse<size_t>(arguments[2]).value();
    CHECK(kovra::fs::mkdir(folder));
    const uint64_t start = sys::now_ns();
    for (size_t made = 0; made < count;) {
        base::FixedText<96> name;
        name.append("{}/F{}", folder, made);
        CHECK(kovra::fs::write(name.view(), ""));
        if (++made == count / 2 || made == count)
            io::print("lookups: {} names {}: {} ns\n", kind, made, (sys::now_ns() - start) / made);
    }
}

// What one process learns of names stays true when another process changes them: each answer is asked first, so
// that the kernel keeps it, then a child changes the name, and the first asks again. Arguments: the folder to work
// in, and whether the volume can move a folder ("moves" or "keeps").
void doors(Arguments arguments) {
    const std::string base = base::format("{}/doors", arguments[0]);
    const bool moves = arguments[1] == "moves";
    const auto at = [&](std::string_view name) { return base::format("{}/{}", base, name); };
    const auto size_of = [](const std::string& path) -> std::optional<uint64_t> {
        const auto found = kovra::fs::stat(path);
        return found ? std::optional{found->size} : std::nullopt;
    };
    const auto in_child = [](auto change) { CHECK(guest::status_of_child(change) == 0); };
    CHECK(kovra::fs::mkdir(base));

    CHECK(!kovra::fs::exists(at("new")));
    in_child([&] { CHECK(kovra::fs::write(at("new"), "1")); });
    CHECK(kovra::fs::exists(at("new")));
    in_child([&] { CHECK(kovra::fs::remove(at("new"))); });
    CHECK(!kovra::fs::exists(at("new")));

    CHECK(kovra::fs::write(at("a"), "aaaa") && kovra::fs::write(at("b"), "b"));
    CHECK(size_of(at("a")) == 4u && size_of(at("b")) == 1u);
    in_child([&] { CHECK(kovra::fs::rename(at("a"), at("b"))); });
    CHECK(!kovra::fs::exists(at("a")) && size_of(at("b")) == 4u);
    in_child([&] {
        const auto file = kovra::fs::File::open(at("b"), abi::OPEN_WRITE | abi::OPEN_APPEND);
        CHECK(file && file->write(base::as_bytes("bb")) == 2u);
    });
    CHECK(size_of(at("b")) == 6u);

    CHECK(!kovra::fs::exists(at("d/x")));
    in_child([&] { CHECK(kovra::fs::mkdir(at("d")) && kovra::fs::write(at("d/x"), "")); });
    CHECK(kovra::fs::exists(at("d/x")));
    in_child([&] { CHECK(kovra::fs::remove(at("d/x")) && kovra::fs::remove(at("d"))); });
    CHECK(!kovra::fs::exists(at("d/x")) && !kovra::fs::exists(at("d")));

    if (moves) {
        CHECK(kovra::fs::mkdir(at("f")) && kovra::fs::write(at("f/x"), ""));
        CHECK(kovra::fs::exists(at("f/x")) && !kovra::fs::exists(at("g/x")));
        in_child([&] { CHECK(kovra::fs::rename(at("f"), at("g"))); });
        CHECK(!kovra::fs::exists(at("f/x")) && kovra::fs::exists(at("g/x")));
    }
}

// Empty files in one folder until the volume refuses another, as a user who takes every inode he can; the count and
// the refusal are printed. Argument: the folder to work in.
void inodes(Arguments arguments) {
    const std::string folder = base::format("{}/many", arguments[0]);
    CHECK(kovra::fs::mkdir(folder));
    for (size_t made = 0;; ++made) {
        base::FixedText<96> name;
        name.append("{}/f{}", folder, made);
        if (const auto written = kovra::fs::write(name.view(), ""); !written) {
            io::print("inodes: {} files, then error {}\n", made, static_cast<int64_t>(written.error()));
            return;
        }
    }
}

constexpr guest::Command COMMANDS[] = {{"fill", fill},   {"speed", speed}, {"small", small_files}, {"walks", walks},
                                       {"grown", grown}, {"names", names}, {"doors", doors},       {"inodes", inodes}};

} // namespace

int kovra::main(Arguments arguments) {
    return guest::run_command(COMMANDS, arguments);
}
