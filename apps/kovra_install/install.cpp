#include "apps/kovra_install/install.h"

#include "apps/kovra_install/copy.h"
#include "base/math.h"
#include "base/scope.h"
#include "storage/partition_format.h"
#include "user/src/fat.h"
#include "user/src/gpt.h"
#include "user/src/io.h"

namespace kovra_install {
namespace {

using kovra::blockdev::BlockFile;
using kovra::sys::Call;
namespace fs = kovra::fs;
namespace io = kovra::io;

constexpr std::string_view TARGET = "/mnt/kovra-install";
constexpr std::string_view BOOT_SETTINGS = "# Kovra OS önyükleme ayarları\ntimeout=3\ncmdline=\n";
constexpr std::string_view BOOT_FILES[] = {"/boot/EFI/BOOT/BOOTX64.EFI", "/boot/boot/kovra_os"};

constexpr std::pair<std::string_view, uint32_t> EMPTY_DIRECTORIES[] = {
    {"/dev", 0755}, {"/media", 0755}, {"/mnt", 0755}, {"/boot", 0755}, {"/home", 0755}, {"/tmp", 01777},
};

std::string in_target(std::string_view path) {
    return base::format("{}{}", TARGET, path);
}

void step(uint32_t number) {
    kovra::sys::log(base::format("kovra-install: step {} at {} ms", number, kovra::sys::uptime_ms()));
}

// It may exist already; if it cannot be made, the next step that needs it says so.
void make_directory(std::string_view path, uint32_t mode) {
    kovra::sys::call_unchecked(Call::MkDir, path);
    kovra::sys::call_unchecked(Call::Chmod, path, mode);
}

// The file systems write through, so nothing is lost when this fails.
void release(std::string_view mount_point) {
    kovra::sys::call_unchecked(Call::Umount, mount_point);
}

Outcome<BlockFile> open_device(std::string_view name) {
    return about(base::format("/dev/{}", name), BlockFile::open(name));
}

Outcome<> partition(const std::string& name) {
    step(1);
    const BlockFile disk = TRY(open_device(name));

    const uint64_t efi = efi_mib(disk.sector_size());
    io::print("[1/5] Bölümleniyor (GPT: EFI {} MiB + kök)...\n", efi);
    const kovra::gpt::PartitionSpec partitions[] = {
        {efi * base::MIB / kovra::blockdev::UNIT, storage::gpt::EFI_SYSTEM, "EFI"},
        {std::nullopt, storage::gpt::LINUX_ROOT, "KOVRA"},
    };
    TRY(about("bölüm tablosu yazılamadı", kovra::gpt::write(disk, partitions)));
    return {};
}

Outcome<> format_efi(const std::string& name) {
    step(2);
    io::print("[2/5] EFI bölümü biçimlendiriliyor (FAT32)...\n");
    TRY(kovra::fat::format(TRY(open_device(name))));
    return {};
}

Outcome<> format_root(const std::string& name) {
    step(3);
    io::print("[3/5] Kök bölümü biçimlendiriliyor (ext2)...\n");
    BlockFile root = TRY(open_device(name));
    return kovra::blockdev::format_ext2(root).transform_error([](::fs::ext2::Error error) {
        return base::format("ext2: {}", ::fs::message(convert_error(error, base::As<::fs::FsError>{})));
    });
}

Outcome<> copy_system() {
    std::vector<std::string> mount_points;
    for (const kovra::system::Mount& mount : kovra::system::storage().mounts)
        mount_points.push_back(mount.point);

    const auto copied = copy_tree("/", TARGET, mount_points);
    for (const auto& [path, mode] : EMPTY_DIRECTORIES)
        make_directory(in_target(path), mode);

    const CopyStats stats = TRY(copied);
    io::print("  {} dizin, {} dosya, {}\n", stats.directories, stats.files, kovra::system::size_text(stats.bytes));
    return {};
}

Outcome<> install_loader(const std::string& efi) {
    step(5);
    io::print("[5/5] Önyükleyici kuruluyor...\n");
    const std::string mount_point = in_target("/boot");
    TRY(about("EFI bölümü bağlanamadı", fs::path_call(Call::Mount, efi, mount_point)));
    const base::OnExit unmount{[&] { release(mount_point); }};

    for (const std::string_view directory : {"/boot/EFI", "/boot/EFI/BOOT", "/boot/boot"})
        kovra::sys::call_unchecked(Call::MkDir, in_target(directory));
    for (const std::string_view path : BOOT_FILES)
        TRY(about(path, fs::write(in_target(path), TRY(about(path, fs::read(path))))));

    const std::string settings = in_target("/boot/boot/kovra.cfg");
    return about(settings, fs::write(settings, BOOT_SETTINGS));
}

Outcome<> fill(const std::string& efi, const std::string& root) {
    step(4);
    io::print("[4/5] Sistem kopyalanıyor...\n");
    make_directory("/mnt", 0755);
    make_directory(TARGET, 0755);
    TRY(about("kök bağlanamadı", fs::path_call(Call::Mount, root, TARGET)));
    const base::OnExit unmount{[] { release(TARGET); }};

    TRY(copy_system());
    return install_loader(efi);
}

} // namespace

uint64_t efi_mib(uint64_t sector_size) {
    return sector_size == kovra::blockdev::UNIT ? 64 : 300;
}

uint64_t smallest_disk(uint64_t sector_size) {
    constexpr uint64_t SMALLEST = 256 * base::MIB;
    return SMALLEST - efi_mib(kovra::blockdev::UNIT) * base::MIB + efi_mib(sector_size) * base::MIB;
}

Outcome<> install(const kovra::system::Storage& storage, const std::string& disk, const Present& present) {
    TRY(present());
    for (const kovra::system::Mount& mount : storage.disk_mounts(disk))
        TRY(about(base::format("{} ayrılamadı", mount.point), fs::path_call(Call::Umount, mount.point)));

    TRY(present());
    TRY(partition(disk));
    TRY(about("disk yeniden taranamadı", fs::path_call(Call::Rescan, disk)));

    // The kernel mounts whatever it recognises on a new partition.
    const std::string efi = disk + "p1";
    const std::string root = disk + "p2";
    release("/media/" + efi);
    release("/media/" + root);

    TRY(present());
    TRY(format_efi(efi));
    TRY(present());
    TRY(format_root(root));
    TRY(present());
    TRY(fill(efi, root));

    kovra::sys::call_unchecked(Call::Rescan, disk);
    step(6);
    kovra::sys::log("kovra-install: complete");
    return {};
}

} // namespace kovra_install
