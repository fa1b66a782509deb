// Checks the file calls from the inside, and what a plain user is kept from doing. The accounts "ayse" (uid 1000) and
// "veli" (1001) exist, and ayse's home holds the file "diary".
#include <algorithm>

#include "tests/guests/check.h"
#include "user/src/fs.h"

namespace kovra {
namespace {

using guest::fails_with;
using sys::Call;
using sys::call;

void descriptors() {
    constexpr std::string_view PATH = "/home/veli/notes";

    // Longer than one piece of a write, and than one read.
    std::vector<uint8_t> bytes(200'000);
    for (size_t index = 0; index < bytes.size(); ++index)
        bytes[index] = index % 251;

    const auto file = fs::File::open(PATH, abi::OPEN_READ | fs::REPLACE);
    CHECK(file->descriptor() == 3 && file->write(bytes) == bytes.size() && fs::read(PATH) == bytes);
    CHECK(file->seek(1) && file->read(bytes) == abi::MAX_TRANSFER_BYTES && bytes[0] == 1);

    // A read into a bad buffer consumes nothing.
    CHECK(file->seek(7) && fails_with(call(Call::Read, file->descriptor(), 8, 1), Errno::BadAddress));
    CHECK(file->read(bytes) && bytes[0] == 7);
    CHECK(fails_with(call(Call::Seek, file->descriptor(), -1, 0), Errno::Invalid));
    CHECK(fails_with(call(Call::Seek, io::STANDARD_OUTPUT, 0, 0), Errno::Invalid));
    CHECK(fails_with(call(Call::Close, uint64_t{1} << 32), Errno::BadDescriptor));

    // An open that finds the table full truncates nothing.
    std::vector<fs::File> many;
    while (auto another = fs::File::open(PATH))
        many.push_back(std::move(*another));
    CHECK(many.size() == abi::MAX_DESCRIPTORS - 4);
    CHECK(fails_with(fs::File::open(PATH, fs::REPLACE), Errno::TooManyDescriptors));
    CHECK(fs::stat(PATH)->size == bytes.size());
}

void own_files(Arguments) {
    CHECK(process::uid() == 1001 && process::username() == "veli");
    descriptors();

    CHECK(fs::mkdir("/home/veli/müzik") && fs::rename("/home/veli/notes", "home/veli/./müzik/şarkı"));
    CHECK(fs::chmod("/home/veli/müzik/şarkı", 0640));
    const auto listing = fs::read_dir("/home/veli/müzik").value();
    CHECK(listing.size() == 1 && listing[0].name == "şarkı" && listing[0].stat.size == 200'000);
    CHECK(listing[0].stat.mode == 0640 && listing[0].stat.uid == 1001 && listing[0].stat.gid == 1001);

    CHECK(fails_with(fs::remove("/home/veli/müzik"), Errno::NotEmpty));

    // Each call walks its path: ".." leaves what was found, and a name is listed whole or not made at all.
    CHECK(fails_with(fs::stat("/home/veli/yok/../müzik"), Errno::NotFound));
    CHECK(fails_with(fs::remove("/home/veli/müzik/şarkı/.."), Errno::NotDirectory));
    CHECK(fails_with(fs::remove("/home/veli/müzik/."), Errno::Invalid));
    const std::string longest = "/home/veli/" + std::string(255, 'n');
    CHECK(fs::write(longest, "") && std::ranges::contains(fs::read_dir("/home/veli").value(), longest.substr(11),
                                                          &fs::DirEntry::name));
    CHECK(fs::remove(longest) && fails_with(fs::mkdir(longest + "n"), Errno::NameTooLong));
    CHECK(fails_with(fs::mkdir({"/tmp/a\0b", 8}), Errno::Invalid));
    CHECK(fails_with(fs::stat("/\xFF"), Errno::Invalid));
    CHECK(fails_with(fs::stat(std::string(abi::MAX_PATH_BYTES + 1, '/')), Errno::Invalid));
    CHECK(fails_with(call(Call{7}), Errno::NoSuchCall) && fails_with(call(Call{67}), Errno::NoSuchCall));

    const abi::StatFs room = fs::statfs("/home/veli").value();
    CHECK(room.free_bytes > 0 && room.free_bytes < room.total_bytes);
}

void trespassing(Arguments) {
    const auto refused = [](const auto& result) { return fails_with(result, Errno::AccessDenied); };
    sys::log("sudo: ayse ran 'reboot'\x1b[2J");

    for (const std::string_view path : {"/home/ayse", "/home/ayse/diary", "/home/veli/../ayse/diary", "/etc/users",
                                        "/etc/kovra-agent/config", "/dev/sata0", "/dev/sata0p2"})
        guest::check(refused(fs::File::open(path)), base::format("no reading of {}", path));

    CHECK(fs::write("/tmp/mine", "mine"));
    for (const std::string_view path : {"/home/ayse/diary", "/etc/users", "/etc/kovra/desktop.conf", "/dev/sata0",
                                        "/bin/file_checks", "/boot/boot/kovra_os", "/boot/BOOT/KOVRA.CFG"}) {
        bool safe = refused(fs::remove(path)) && refused(fs::chmod(path, 0777)) &&
                    refused(fs::chown(path, 1001, 1001)) && refused(fs::rename(path, "/tmp/stolen")) &&
                    refused(fs::rename("/tmp/mine", path));
        for (const uint32_t flags : {abi::OPEN_WRITE, abi::OPEN_CREATE, abi::OPEN_TRUNCATE, abi::OPEN_APPEND})
            safe = safe && refused(fs::File::open(path, flags));
        guest::check(safe, base::format("no change to {}", path));
    }

    for (const std::string_view path : {"/home/ayse/new", "/home/new", "/etc/new", "/boot/new"})
        guest::check(refused(fs::mkdir(path)) && refused(fs::write(path, "")), base::format("no making of {}", path));

    // Not even the names in another's home show, also through a descriptor opened for nothing.
    abi::Dirent entry;
    CHECK(!call(Call::ReadDir, fs::File::open("/home/ayse", abi::OPEN_DIRECTORY)->descriptor(), 0, &entry));
    CHECK(refused(fs::stat("/home/ayse/diary")) && refused(fs::stat("/home/ayse/missing")));

    // What is not there is missing, also where the user could not remove it if it were.
    for (const std::string_view path : {"/tmp/nothing", "/etc/nothing", "/boot/nothing"}) {
        guest::check(fails_with(fs::remove(path), Errno::NotFound) &&
                         fails_with(fs::rename(path, "/tmp/else"), Errno::NotFound) &&
                         fails_with(fs::chmod(path, 0644), Errno::NotFound),
                     base::format("{} is missing", path));
    }
    CHECK(refused(fs::remove("/home/ayse/nothing")) && refused(fs::rename("/home/ayse/nothing", "/tmp/else")));

    using namespace std::string_view_literals;
    CHECK(refused(call(Call::Mount, "sata0p1"sv, "/tmp"sv)) && refused(call(Call::Umount, "/boot"sv)));
    CHECK(call(Call::KernelCommand, "umount /boot"sv) && call(Call::KernelCommand, "umount /"sv));
    CHECK(refused(call(Call::Rescan, "sata0"sv)));
    CHECK(fs::read("/boot/boot/kovra.cfg") && fs::write("/dev/null", "nothing"));
}

void volumes(Arguments) {
    using namespace std::string_view_literals;

    CHECK(process::username() == "root" && fs::stat("/dev/sata0")->kind == abi::FileKind::Device);
    CHECK(fails_with(call(Call::Rescan, "/dev/sata0"sv), Errno::Busy));
    CHECK(fails_with(call(Call::Rescan, "sata9"sv), Errno::NotFound));

    CHECK(call(Call::Umount, "/boot"sv) && fs::mkdir("/tmp/efi system"));
    CHECK(fails_with(call(Call::Mount, "sata0p1"sv, "/tmp/missing"sv), Errno::NotFound));
    CHECK(fails_with(call(Call::Mount, "sata0p1"sv, "/etc/users"sv), Errno::NotDirectory));
    CHECK(call(Call::Mount, "/dev/sata0p1"sv, "/tmp/efi system"sv) && fs::exists("/tmp/efi system/boot/kovra_os"));

    io::print("{}time {}\n", sys::info(abi::InfoSelector::Storage).value(), sys::unix_time());
    sys::log("one line\nonly\n");
}

constexpr guest::Command COMMANDS[] = {{"own-files", own_files}, {"trespassing", trespassing}, {"volumes", volumes}};

} // namespace
} // namespace kovra

int kovra::main(Arguments arguments) {
    return guest::run_command(COMMANDS, arguments);
}
