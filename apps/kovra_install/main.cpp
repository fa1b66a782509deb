// kovra-install: asks which disk to erase, has the answer confirmed, and puts the running system on it.
#include "apps/kovra_install/install.h"
#include "base/math.h"
#include "base/number.h"
#include "user/src/blockdev.h"
#include "user/src/io.h"
#include "user/src/process.h"

namespace kovra_install {
namespace {

using kovra::system::Disk;
using kovra::system::size_text;
using kovra::system::Storage;
namespace io = kovra::io;

int fail(std::string_view message) {
    io::print_err("kovra-install: {}\n", message);
    return 1;
}

// A disk of larger sectors needs a larger EFI partition, so it is offered only when the whole layout fits.
bool holds_the_layout(const Disk& disk) {
    const auto device = kovra::fs::stat(base::format("/dev/{}", disk.name));
    const uint64_t sector_size = device ? std::max<uint64_t>(device->block_size, kovra::blockdev::UNIT) : 0;
    return sector_size != 0 && disk.bytes() >= smallest_disk(sector_size);
}

std::optional<std::string> system_disk(const Storage& storage) {
    const auto root = std::ranges::find(storage.mounts, "/", &kovra::system::Mount::point);
    return root != storage.mounts.end() ? std::optional{storage.disk_of(root->device)} : std::nullopt;
}

// Every disk that can hold the system, except the one that the system runs from.
Outcome<std::vector<Disk>> find_candidates(const Storage& storage) {
    const auto root = std::ranges::find(storage.mounts, "/", &kovra::system::Mount::point);
    if (root == storage.mounts.end())
        return std::unexpected("kök dosya sistemi bulunamadı");
    const std::string own_disk = storage.disk_of(root->device);

    io::print("\x1b[96mKovra OS kurulumu\x1b[0m\n");
    io::print("Çalışan sistem: /dev/{} ({}).\n", root->device, own_disk);

    std::vector<Disk> candidates = storage.disks;
    std::erase_if(candidates, [&](const Disk& disk) { return disk.name == own_disk || !holds_the_layout(disk); });
    if (candidates.empty())
        return std::unexpected(base::format("kurulabilecek başka disk yok (en az {} MiB; 4096 baytlık kesimli diskte "
                                            "{} MiB). Hedef USB'yi takıp tekrar dene.",
                                            smallest_disk(kovra::blockdev::UNIT) / base::MIB,
                                            smallest_disk(4096) / base::MIB));
    return candidates;
}

// Whether the disk's first sector can still be read: asked again before each step that writes, so it is cheap. A
// pulled stick fails its reads before the listing has caught up with it: its partitions, and so the root's mount,
// leave the listing first, and the stick itself after them.
bool is_readable(const std::string& disk) {
    const auto device = kovra::fs::File::open(base::format("/dev/{}", disk));
    std::array<uint8_t, kovra::blockdev::UNIT> first{};
    return device && device->read(first);
}

// Reads the disk through, at evenly spaced places from its first sector to its last, before anything is asked about
// it: a disk that answers for its first sector and fails further on is named before it is chosen, not half-way
// through the copy. The text says where it failed.
std::optional<std::string> unreadable_place(const Disk& disk) {
    constexpr uint64_t PLACES = 64;
    constexpr size_t PIECE = 4096; // a whole sector of every size a disk has
    const auto device = kovra::fs::File::open(base::format("/dev/{}", disk.name));
    if (!device)
        return base::format("açılamıyor: {}", kovra::fs::error_text(device.error()));

    const uint64_t last = base::align_down(disk.bytes() - PIECE, PIECE);
    std::array<uint8_t, PIECE> piece{};
    for (uint64_t place = 0; place <= PLACES; ++place) {
        const uint64_t offset = base::align_down(last / PLACES * place, PIECE);
        const auto read = device->seek(offset).and_then([&] { return device->read_fully(piece); });
        if (!read || *read != PIECE)
            return base::format("{}. MiB okunamadı{}", offset / base::MIB,
                                read ? "" : base::format(" ({})", kovra::fs::error_text(read.error())));
    }
    return std::nullopt;
}

bool still_there(const std::string& own_disk) {
    return system_disk(kovra::system::storage()) == own_disk && is_readable(own_disk);
}

// Whether the listing still has the disk, given a moment to catch up with one that has just been pulled.
bool still_listed(const std::string& disk) {
    constexpr uint64_t PATIENCE_MS = 2000, STEP_MS = 100;
    for (uint64_t waited = 0;; waited += STEP_MS) {
        const Storage storage = kovra::system::storage();
        if (!std::ranges::contains(storage.disks, disk, &Disk::name))
            return false;
        if (waited >= PATIENCE_MS)
            return true;
        kovra::sys::sleep_ms(STEP_MS);
    }
}

// What a failure means when a disk has gone: every later step fails with a text that names a file or a mount, such
// as "/mnt/kovra-install/lost+found: I/O error", and would not say why. A disk that is still there but no longer
// answers is called unreadable, not removed.
std::string explain(const std::string& error, const std::string& own_disk, const std::string& target) {
    if (!still_there(own_disk))
        return base::format("Live USB (/dev/{}) çıkarıldı; kurulum yarıda kaldı. Takıp kovra-install'ı yeniden "
                            "çalıştır.",
                            own_disk);
    if (!is_readable(target)) {
        if (still_listed(target))
            return base::format("hedef disk (/dev/{}) okunamıyor; kurulum yarıda kaldı. Başka bir disk seç.", target);
        return base::format("hedef disk (/dev/{}) çıkarıldı; kurulum yarıda kaldı. Diski takıp kovra-install'ı "
                            "yeniden çalıştır.",
                            target);
    }
    return error;
}

// Why a disk cannot be installed to, before any question about it: it does not read through, or a volume of it is
// mounted, which somebody may be using. The kernel's own mounts below /media count too: unmounting a volume that a
// program writes to would lose what it writes.
std::optional<std::string> unusable(const Storage& storage, const Disk& disk) {
    if (const auto place = unreadable_place(disk))
        return base::format("hedef disk (/dev/{}) okunamıyor: {}. Başka bir disk seç.", disk.name, *place);
    const auto mounts = storage.disk_mounts(disk.name);
    if (mounts.empty())
        return std::nullopt;
    std::string points;
    for (const kovra::system::Mount& mount : mounts)
        points += (points.empty() ? "" : " ") + mount.point;
    return base::format("hedef disk (/dev/{}) kullanımda: {} bağlı. Önce ayır (sudo umount {}) ve yeniden dene.",
                        disk.name, points, mounts.size() == 1 ? mounts.front().point : "<yer>");
}

// Nothing unless the user picks a disk that can be used and then types its name; an answer that is no disk's number
// is an error, not a cancel.
Outcome<std::optional<Disk>> choose(const Storage& storage, std::span<const Disk> candidates) {
    io::print("Hedef diskler:\n");
    for (size_t number = 1; const Disk& disk : candidates) {
        io::print("  {}) {:<8} {:>10}  {}{}\n", number++, disk.name, size_text(disk.bytes()), disk.model,
                  disk.removable ? " (USB)" : "");
    }

    const std::string answer = io::prompt("Kurulacak disk numarası (iptal: boş bırak): ");
    if (answer.empty())
        return std::nullopt;
    const auto number = base::parse<uint64_t>(answer);
    if (!number || *number == 0 || *number > candidates.size())
        return std::unexpected(base::format("geçersiz disk numarası (1 ile {} arasında bir sayı yaz)",
                                            candidates.size()));

    const Disk& disk = candidates[*number - 1];
    if (const auto problem = unusable(storage, disk))
        return std::unexpected(*problem);
    io::print("\x1b[91mUYARI:\x1b[0m /dev/{} ({}) üzerindeki TÜM veriler silinecek.\n", disk.name,
              size_text(disk.bytes()));
    if (io::prompt(base::format("Onaylamak için disk adını yaz ({}): ", disk.name)) != disk.name)
        return std::nullopt;
    return disk;
}

int main() {
    if (kovra::process::uid() != 0)
        return fail("yönetici gerekir: sudo kovra-install");

    const Storage storage = kovra::system::storage();
    const auto candidates = find_candidates(storage);
    if (!candidates)
        return fail(candidates.error());

    const auto chosen = choose(storage, *candidates);
    if (!chosen)
        return fail(chosen.error());
    const auto& disk = *chosen;
    if (!disk) {
        io::print("İptal edildi.\n");
        return 1;
    }
    // The stick may have gone while the questions waited for their answers: nothing is written unless both disks are
    // there, and each step that writes asks again.
    const std::string own_disk = system_disk(storage).value_or("");
    const auto present = [&]() -> Outcome<> {
        if (still_there(own_disk) && is_readable(disk->name))
            return {};
        return std::unexpected(explain("", own_disk, disk->name));
    };
    if (const auto installed = install(storage, disk->name, present); !installed)
        return fail(explain(installed.error(), own_disk, disk->name));

    io::print("\x1b[92mKurulum tamamlandı.\x1b[0m\n");
    io::print("Live USB'yi çıkar, bilgisayarı /dev/{} diskinden (UEFI) başlat.\n", disk->name);
    io::print("İlk açılışta yönetici hesabı oluşturulur.\n");
    return 0;
}

} // namespace
} // namespace kovra_install

int kovra::main(Arguments) {
    return kovra_install::main();
}
