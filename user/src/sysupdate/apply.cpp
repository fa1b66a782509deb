// Every file is first written whole beside its target, and only then are they renamed into place, the kernel last. So
// a full disk installs nothing, and a power cut leaves each file either old or new.
#include "user/src/sysupdate/apply.h"

#include <set>

#include "base/buffer.h"
#include "user/src/io.h"
#include "user/src/sysupdate/installed.h"
#include "user/src/sysupdate/version.h"

namespace kovra::sysupdate {
namespace {

constexpr std::string_view PREVIOUS_KERNEL = "/boot/boot/kovra_os.old";
constexpr std::string_view KERNEL_NOT_WRITTEN = "çekirdek yazılamadı";
constexpr uint32_t EXECUTABLE = 0755;

struct StagedFile {
    const Entry* entry;
    base::Buffer<> content;

    bool is_kernel() const { return entry->path == KERNEL; }
    std::string new_path() const { return entry->path + ".new"; }
};

bool is_program(std::string_view path) {
    return path.starts_with("/bin/") || (path.starts_with("/apps/") && !path.substr(path.rfind('/')).contains('.'));
}

Outcome<Manifest> staged_manifest() {
    const auto text = TRY_OR(fs::read(STAGED_MANIFEST), base::format("{} yok", STAGED_MANIFEST));
    const auto signature = TRY_OR(fs::read(STAGED_SIGNATURE), base::format("{} yok", STAGED_SIGNATURE));
    return verified(text, signature);
}

// Takes exactly as much memory as the file is long.
Result<base::Buffer<>> read_staged(const Entry& entry) {
    const std::string path = staged_path(entry.path);
    const uint64_t size = TRY(fs::stat(path)).size;
    auto content = TRY_OR(base::Buffer<>::create(size), Errno::NoMemory);
    content.truncate(TRY(TRY(fs::File::open(path)).read_fully(content.span())));
    return content;
}

// The staged files in the order of their installation. One may be missing only if its target needs no change.
Outcome<std::vector<StagedFile>> collect(const Manifest& manifest) {
    const std::vector<const Entry*> stale = changed(manifest.entries);
    const std::set<const Entry*> needed(stale.begin(), stale.end());

    std::vector<StagedFile> files;
    std::set<std::string_view> paths;
    for (const Entry& entry : manifest.entries) {
        auto content = read_staged(entry);
        if (!content && !needed.contains(&entry))
            continue;
        if (!content && content.error() == Errno::NoMemory)
            return failure("{}: {}", entry.path, fs::error_text(content.error()));
        if (!content || !entry.describes(content->span()))
            return failure("{}: hazırlanan dosya bozuk", entry.path);

        if (paths.insert(entry.path).second)
            files.push_back({&entry, std::move(*content)});
    }

    if (const auto kernel = std::ranges::find_if(files, &StagedFile::is_kernel); kernel != files.end())
        std::ranges::rotate(kernel, kernel + 1, files.end());
    return files;
}

Outcome<> write_beside_target(const StagedFile& file) {
    if (file.is_kernel())
        return about(KERNEL_NOT_WRITTEN, fs::write(file.new_path(), file.content.span()));

    TRY(write(file.new_path(), file.content.span()));
    if (is_program(file.entry->path))
        TRY(about(file.entry->path, fs::chmod(file.new_path(), EXECUTABLE)));
    return {};
}

// Between the two renames there is only the previous kernel, which the loader's menu then offers.
Outcome<> swap_kernel(const StagedFile& file) {
    if (fs::exists(KERNEL))
        TRY(about("eski çekirdek saklanamadı", fs::rename(KERNEL, PREVIOUS_KERNEL)));
    return about(KERNEL_NOT_WRITTEN, fs::rename(file.new_path(), KERNEL));
}

Outcome<> install(std::span<const StagedFile> files) {
    for (const StagedFile& file : files)
        TRY(write_beside_target(file));

    for (const StagedFile& file : files) {
        const std::string& target = file.entry->path;
        TRY(file.is_kernel() ? swap_kernel(file) : about(target, fs::rename(file.new_path(), target)));
        io::print("  güncellendi: {}\n", target);
    }
    return {};
}

void clean_up_after_failure(std::span<const StagedFile> files) {
    for (const StagedFile& file : files) {
        discard(file.new_path());
        if (file.is_kernel() && !fs::exists(KERNEL))
            static_cast<void>(fs::rename(PREVIOUS_KERNEL, KERNEL));
    }
}

Outcome<bool> apply_staged() {
    const Manifest manifest = TRY(staged_manifest());
    TRY(refuse_unless_newer(manifest));
    const std::vector<StagedFile> files = TRY(collect(manifest));

    const bool needs_restart = std::ranges::any_of(files, &Entry::is_on_efi_partition, &StagedFile::entry);
    if (needs_restart && !is_efi_partition_mounted())
        return failure("EFI bölümü /boot'a bağlı değil");

    // Written before anything is installed, so that a disk too full for them installs nothing.
    TRY(prepare_records(manifest));
    if (const Outcome<> installed = install(files); !installed) {
        clean_up_after_failure(files);
        discard_records();
        return std::unexpected(installed.error());
    }

    TRY(commit_records());
    io::print("Kovra OS {} kuruldu ({} dosya).\n", manifest.version, files.size());
    remove_tree(STAGE);
    discard(APPLYING);
    return needs_restart;
}

} // namespace

Outcome<bool> apply() {
    if (!fs::exists(PENDING))
        return failure("bekleyen sistem güncellemesi yok");

    // Under its other name the marker cannot make the kernel start a failing update at every boot.
    discard(APPLYING);
    TRY(about(PENDING, fs::rename(PENDING, APPLYING)));

    const Outcome<bool> outcome = apply_staged();
    if (!outcome)
        static_cast<void>(write_line(LAST_ERROR, outcome.error()));
    return outcome;
}

} // namespace kovra::sysupdate
