#include "user/src/sysupdate/stage.h"

#include "base/math.h"
#include "user/src/io.h"
#include "user/src/sysupdate/apply.h"
#include "user/src/sysupdate/download.h"
#include "user/src/sysupdate/installed.h"
#include "user/src/sysupdate/version.h"

namespace kovra::sysupdate {
namespace {

constexpr uint64_t MS_PER_SECOND = 1000;
constexpr uint64_t MS_PER_HUNDREDTH = 10;

void print_rate(uint64_t bytes, uint64_t elapsed_ms) {
    io::print("  {} KiB, {}.{:02} s, {} KiB/s\n", base::div_ceil(bytes, base::KIB), elapsed_ms / MS_PER_SECOND,
              elapsed_ms % MS_PER_SECOND / MS_PER_HUNDREDTH, bytes * MS_PER_SECOND / base::KIB / elapsed_ms);
}

Outcome<> stage_file(std::string_view base, const Entry& entry) {
    const uint64_t started = sys::uptime_ms();
    const base::Buffer<> content = TRY(download_signed(file_url(base, entry.path), entry.size));
    print_rate(content.size(), std::max<uint64_t>(sys::uptime_ms() - started, 1));

    if (!entry.describes(content.span()))
        return failure("{}: sağlama toplamı tutmuyor; güncelleme iptal edildi", entry.path);
    return write(staged_path(entry.path), content.span());
}

// The marker comes last, and stays only if it was written whole.
Outcome<> seal(const Manifest& manifest) {
    TRY(write(STAGED_MANIFEST, manifest.bytes));
    TRY(write(STAGED_SIGNATURE, manifest.signature));
    discard(LAST_ERROR);
    discard(INTERRUPTED);

    return write_line(PENDING, manifest.version);
}

} // namespace

Outcome<uint64_t> stage(std::string_view base, const Manifest& manifest) {
    const std::vector<const Entry*> wanted = changed(manifest.entries);
    if (wanted.empty())
        return 0;
    TRY(refuse_stale(manifest, Offer::Install));
    if (std::ranges::any_of(wanted, &Entry::is_on_efi_partition) && !is_efi_partition_mounted())
        return failure("EFI bölümü /boot'a bağlı değil (Live USB'de sistem güncellemesi yapılamaz)");

    discard(PENDING);
    remove_tree(STAGE);

    // A stage that fails leaves nothing behind.
    const Outcome<> staged = [&]() -> Outcome<> {
        for (size_t number = 1; const Entry* entry : wanted) {
            io::print("[{}/{}] indiriliyor: {} ({} KiB)\n", number++, wanted.size(), entry->path,
                      base::div_ceil(entry->size, base::KIB));
            TRY(stage_file(base, *entry));
        }
        return seal(manifest);
    }();
    if (!staged) {
        discard(PENDING);
        remove_tree(STAGE);
        return std::unexpected(staged.error());
    }
    return wanted.size();
}

} // namespace kovra::sysupdate
