// probe fs IMAGE list       prints every path of an ext2, FAT32 or exFAT image, and reads every file
// probe fs IMAGE list-time  the same without printing, each time on a fresh mount of a fresh copy of the image, as
//                           many times as fill a second: the shortest time it took, in nanoseconds
// probe fs IMAGE extract FOLDER
//                           the same, and writes each file's contents to FOLDER/N, printing "N PATH" for it
// probe fs IMAGE cat PATH   prints one file
// probe fs IMAGE check      runs the volume's checker without repair, which must leave the image as it was
// probe fs IMAGE repair     runs the volume's checker with repair, and stores the result
// probe fs IMAGE sweep REPAIRED
//                           looks, repairs and looks again, each on a fresh mount, in one run: the look's lines, then
//                           "@ look 0|1 same|changed" (whether the look's disk still holds the image), the repair's
//                           lines and "@ repair 0|1", and after a repair that ended, the second look's lines and
//                           "@ again 0|1"; the repaired image goes to REPAIRED where the repair wrote anything. A
//                           volume that does not mount gives "not mounted: ERROR: REASON" as the step's line.
// probe fs IMAGE sweep-each REPAIRED
//                           the same for each line read on standard input, on IMAGE as it then is, each ended by
//                           "@ done": one run for many damaged images, which the caller writes in turn
// probe fs IMAGE put PATH   writes standard input to a file, and stores the result
// probe fs IMAGE fill DIRECTORY COUNT
//                           makes the directory and COUNT empty files in it, and stores the result
#include <charconv>
#include <chrono>
#include <iostream>
#include <iterator>
#include <set>

#include "base/format.h"
#include "base/try.h"
#include "fs/path.h"
#include "tests/probe/probe.h"
#include "tests/support/file_disk.h"
#include "tests/support/files.h"
#include "tests/support/memory_disk.h"

namespace {

constexpr std::string_view USAGE = "IMAGE list | IMAGE list-time | IMAGE extract FOLDER | IMAGE cat PATH | "
                                   "IMAGE check | IMAGE repair | IMAGE sweep REPAIRED | IMAGE sweep-each REPAIRED | "
                                   "IMAGE put PATH | IMAGE fill DIRECTORY COUNT";
constexpr size_t CHUNK = 1 << 20;

// On a damaged volume a sparse file may claim terabytes.
constexpr uint64_t MAX_LISTED_BYTES = uint64_t{4} << 30;
// Of a file's contents extracted; beyond it, the copy is cut short.
constexpr uint64_t MAX_EXTRACTED_BYTES = uint64_t{64} << 20;

fs::Result<void> read_through(fs::FileSystem& files, fs::Node& file, uint64_t limit,
                              base::FunctionRef<void(base::Bytes)> take) {
    static std::vector<uint8_t> buffer(CHUNK);
    for (uint64_t offset = 0; offset < limit;) {
        const uint64_t count = TRY(files.read(file, offset, buffer));
        if (count == 0)
            break;
        take(std::span{buffer}.first(count));
        offset += count;
    }
    return {};
}

// With a folder, every file's contents go there too; `quiet` prints nothing.
fs::Result<void> list(fs::FileSystem& files, std::optional<std::string_view> folder = std::nullopt,
                      bool quiet = false) {
    std::set<fs::NodeHandle> entered;
    std::vector<std::string> pending{"/"};
    uint64_t extracted = 0;
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        const fs::NodeHandle node = TRY(files.open(path));
        if (path != "/" && (!folder || node->directory) && !quiet)
            support::write_stdout(path + "\n");

        if (!node->directory && folder) {
            std::vector<uint8_t> contents;
            TRY(read_through(files, *node, MAX_EXTRACTED_BYTES,
                             [&](base::Bytes bytes) { contents.insert(contents.end(), bytes.begin(), bytes.end()); }));
            contents.resize(std::min<uint64_t>(contents.size(), MAX_EXTRACTED_BYTES));
            support::write_file(base::format("{}/{}", *folder, extracted), contents);
            support::write_stdout(base::format("{} {}\n", extracted++, path));
            continue;
        }
        if (!node->directory) {
            TRY(read_through(files, *node, MAX_LISTED_BYTES, [](base::Bytes) {}));
            continue;
        }
        if (!entered.insert(node).second)
            return std::unexpected(fs::FsError::Corrupt);

        const std::vector<fs::Metadata> entries = TRY(files.list(*node));
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            pending.push_back(fs::join(path, entry->name));
    }
    return {};
}

fs::Result<void> cat(fs::FileSystem& files, std::string_view path) {
    const fs::NodeHandle file = TRY(files.open(fs::join("/", path)));
    return read_through(files, *file, UINT64_MAX, [](base::Bytes bytes) { support::write_stdout(bytes); });
}

// Fails when the check cannot run, when a look finds anything, and when a repair leaves anything unrepaired.
fs::Result<void> check(fs::FileSystem& files, bool repair) {
    const auto print = [](std::string_view line) { support::write_stdout(base::format("{}\n", line)); };
    const fs::CheckResult report = files.check(print, repair);
    if (!report) {
        print(report.error());
        return std::unexpected(fs::FsError::Corrupt);
    }
    print(base::format("{} problem(s), {} fix(es)", report->findings(), report->fixes));
    if (repair ? report->unrepaired != 0 : !report->clean())
        return std::unexpected(fs::FsError::Corrupt);
    return {};
}

// One step of `sweep` on its own mount of the disk: 0 where the check passed, 1 where it did not or could not run.
// Standard output is flushed after each step, so that a step that ends the probe leaves the earlier ones readable.
int sweep_step(const std::shared_ptr<support::MemoryDisk>& disk, bool repair) {
    int status = 1;
    std::string why;
    if (const auto files = support::open_file_system(disk, &why))
        status = check(**files, repair) ? 0 : 1;
    else if (why.empty())
        support::write_stdout(base::format("not mounted: {}\n", fs::message(files.error())));
    else
        support::write_stdout(base::format("not mounted: {}: {}\n", fs::message(files.error()), why));
    std::fflush(stdout);
    return status;
}

// The image is held once: each step takes the bytes that the one before left, where they are still the right ones,
// and the image is read again where they are not. (A volume of tens of MiB copied for each step costs more than the
// steps, in the sanitized build.)
probe::Outcome sweep(std::string_view image, std::string_view repaired) {
    auto disk = std::make_shared<support::MemoryDisk>(TRY(probe::read_input(image)));
    const int looked = sweep_step(disk, false);
    bool same = true;
    if (disk->written) {
        std::vector<uint8_t> damaged = TRY(probe::read_input(image));
        same = disk->bytes == damaged;
        disk->bytes = std::move(damaged);
    }
    support::write_stdout(base::format("@ look {} {}\n", looked, same ? "same" : "changed"));

    disk = std::make_shared<support::MemoryDisk>(std::move(disk->bytes));
    const int repairs = sweep_step(disk, true);
    support::write_stdout(base::format("@ repair {}\n", repairs));
    std::fflush(stdout);
    if (disk->written)
        support::write_file(repaired, disk->bytes);
    if (repairs == 0) {
        const int again = sweep_step(std::make_shared<support::MemoryDisk>(std::move(disk->bytes)), false);
        support::write_stdout(base::format("@ again {}\n", again));
    }
    return {};
}

// Starting the sanitized probe and its leak check at the end cost more than a sweep of a small volume: a caller with
// many cases has them swept in one run, and learns from where the output stops which case ended it.
probe::Outcome sweep_each(std::string_view image, std::string_view repaired) {
    for (std::string line; std::getline(std::cin, line);) {
        TRY(sweep(image, repaired));
        support::write_stdout("@ done\n");
        std::fflush(stdout);
    }
    return {};
}

fs::Result<void> put(fs::FileSystem& files, std::string_view path) {
    const std::string contents{std::istreambuf_iterator<char>{std::cin}, {}};
    const std::string normal = fs::join("/", path);
    auto file = files.open(normal);
    if (!file && file.error() == fs::FsError::NotFound)
        file = files.create(normal, fs::Kind::File, {0, 0, 0644});
    const fs::NodeHandle node = TRY(std::move(file));
    TRY(files.truncate(*node));
    for (uint64_t done = 0; done < contents.size();)
        done += TRY(files.write(*node, done, base::as_bytes(std::string_view{contents}.substr(done))));
    return {};
}

// The names differ in their first six characters, so that each has an 8.3 alias of its own on FAT32.
fs::Result<void> fill(fs::FileSystem& files, std::string_view directory, uint64_t count) {
    const std::string folder = fs::join("/", directory);
    if (!files.open(folder))
        TRY(files.create(folder, fs::Kind::Directory, {0, 0, 0755}));
    for (uint64_t number = 0; number < count; ++number)
        TRY(files.create(fs::join(folder, base::format("{:06} şarkı.mp3", number)), fs::Kind::File, {0, 0, 0644}));
    return {};
}

std::string as_text(fs::FsError error) {
    return std::string{fs::message(error)};
}

// The time of a listing alone: reading the image, starting the program and printing are left out, and the best of
// many runs is what the driver's own work takes once the machine's noise is left out too.
probe::Outcome list_time(const std::vector<uint8_t>& image) {
    using Clock = std::chrono::steady_clock;
    constexpr auto FILL = std::chrono::seconds{1};
    constexpr int LEAST_RUNS = 5;
    auto best = Clock::duration::max();
    Clock::duration spent{};
    for (int runs = 0; runs < LEAST_RUNS || spent < FILL; ++runs) {
        // A copy for each run, since a mount may write to its disk.
        const auto disk = std::make_shared<support::MemoryDisk>(image);
        const auto start = Clock::now();
        const auto files = TRY(support::open_file_system(disk).transform_error(as_text));
        TRY(list(*files, std::nullopt, true).transform_error(as_text));
        const auto took = Clock::now() - start;
        best = std::min(best, took);
        spent += took;
    }
    support::write_stdout(base::format("{}\n", std::chrono::duration_cast<std::chrono::nanoseconds>(best).count()));
    return {};
}

probe::Outcome run(probe::Arguments arguments) {
    if (arguments[1] == "sweep" && arguments.size() == 3)
        return sweep(arguments[0], arguments[2]);
    if (arguments[1] == "sweep-each" && arguments.size() == 3)
        return sweep_each(arguments[0], arguments[2]);
    if (arguments[1] == "list-time" && arguments.size() == 2)
        return list_time(TRY(probe::read_input(arguments[0])));
    // Read a transfer at a time, as the kernel reads a disk; what the command writes goes straight to the image.
    const std::shared_ptr<support::FileDisk> disk =
        TRY_OR(support::FileDisk::open(arguments[0]), base::format("cannot open {}", arguments[0]));
    // A volume that does not mount is refused with the driver's reason.
    std::string why;
    const auto files = TRY(support::open_file_system(disk, &why).transform_error([&](fs::FsError error) {
        return why.empty() ? as_text(error) : base::format("{}: {}", fs::message(error), why);
    }));

    if (arguments[1] == "list")
        return list(*files).transform_error(as_text);
    if (arguments[1] == "extract" && arguments.size() == 3)
        return list(*files, arguments[2]).transform_error(as_text);
    if (arguments[1] == "cat" && arguments.size() == 3)
        return cat(*files, arguments[2]).transform_error(as_text);

    uint64_t count = 0;
    fs::Result<void> changed;
    if ((arguments[1] == "repair" || arguments[1] == "check") && arguments.size() == 2)
        changed = check(*files, arguments[1] == "repair");
    else if (arguments[1] == "put" && arguments.size() == 3)
        changed = put(*files, arguments[2]);
    else if (arguments[1] == "fill" && arguments.size() == 4 &&
             std::from_chars(arguments[3].begin(), arguments[3].end(), count).ec == std::errc{})
        changed = fill(*files, arguments[2], count);
    else
        return std::unexpected(base::format("usage: probe fs {}", USAGE));
    // Ended as the system ends a mount, whatever the command met, so that the volume does not say that it is still in
    // use.
    if (const fs::Result<void> closed = files->close(); changed && !closed)
        changed = closed;
    return changed.transform_error(as_text);
}

const probe::Command COMMAND{"fs", USAGE, 2, run};

} // namespace
