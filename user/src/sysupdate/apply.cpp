// Every file is first written whole beside its target, and only then are they renamed into place, the kernel last. So
// a full disk installs nothing, and a power cut leaves each file either old or new. Before the first rename, what each
// rename replaces is kept under UNDO with a list of it, so that the system as a whole can always be taken back to the
// release before; the APPLYING marker goes only once the new release and its records are all in place. An apply that
// a cut stopped is found by that marker at the next boot and either finished or undone (`resume`).
#include "user/src/sysupdate/apply.h"

#include <set>

#include "base/buffer.h"
#include "base/number.h"
#include "base/text.h"
#include "user/src/io.h"
#include "user/src/sysupdate/installed.h"
#include "user/src/sysupdate/version.h"

namespace kovra::sysupdate {
namespace {

constexpr std::string_view PREVIOUS_KERNEL = "/boot/boot/kovra_os.old";
constexpr std::string_view KERNEL_NOT_WRITTEN = "çekirdek yazılamadı";
constexpr std::string_view UNDO_LIST = "/var/verid/system/undo/list";
constexpr uint32_t EXECUTABLE = 0755;

// The lines of UNDO_LIST: a target whose previous content is kept, with its mode in octal, and one that did not exist
// before.
constexpr std::string_view KEPT = "kept ";
constexpr std::string_view ABSENT = "absent ";

constexpr std::string_view FINISHED = "finished";
constexpr std::string_view UNDONE = "undone";

enum class Run { Fresh, Resumed };

std::string new_path_of(std::string_view target) {
    return base::format("{}.new", target);
}

std::string undo_path(std::string_view target) {
    return base::format("{}/files{}", UNDO, target);
}

struct StagedFile {
    const Entry* entry;
    base::Buffer<> content;
    bool in_place; // the target holds this content already, as after a cut that came later

    bool is_kernel() const { return entry->path == KERNEL; }
    std::string new_path() const { return new_path_of(entry->path); }
};

Result<> copy_bytes(std::string_view from, std::string_view to) {
    const fs::File source = TRY(fs::File::open(from));
    const fs::File target = TRY(fs::File::open(to, fs::REPLACE));
    std::vector<uint8_t> piece(abi::MAX_TRANSFER_BYTES);
    while (const size_t count = TRY(source.read(piece)))
        TRY(target.write_all(std::span(piece).first(count)));
    return {};
}

// In pieces, so that a copy of the kernel takes no more memory than one transfer; the folders above are made first.
Outcome<> copy(std::string_view from, std::string_view to) {
    TRY(write(to, {}));
    return about(to, copy_bytes(from, to));
}

bool is_program(std::string_view path) {
    return path.starts_with("/bin/") || (path.starts_with("/apps/") && !path.substr(path.rfind('/')).contains('.'));
}

bool is_on_efi_partition(std::string_view path) {
    return path.starts_with("/boot/");
}

Outcome<Manifest> staged_manifest() {
    const auto text = TRY_OR(fs::read(STAGED_MANIFEST), base::format("{} yok", STAGED_MANIFEST));
    const auto signature = TRY_OR(fs::read(STAGED_SIGNATURE), base::format("{} yok", STAGED_SIGNATURE));
    return verified(text, signature);
}

// Takes exactly as much memory as the file is long.
Result<base::Buffer<>> read_whole(std::string_view path) {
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
        auto content = read_whole(staged_path(entry.path));
        if (!content && !needed.contains(&entry))
            continue;
        if (!content && content.error() == Errno::NoMemory)
            return failure("{}: {}", entry.path, fs::error_text(content.error()));
        if (!content || !entry.describes(content->span()))
            return failure("{}: hazırlanan dosya bozuk", entry.path);

        if (paths.insert(entry.path).second)
            files.push_back({&entry, std::move(*content), !needed.contains(&entry)});
    }

    if (const auto kernel = std::ranges::find_if(files, &StagedFile::is_kernel); kernel != files.end())
        std::ranges::rotate(kernel, kernel + 1, files.end());
    return files;
}

// Written whole before the first rename, the list last: without the list nothing has been replaced yet.
Outcome<> keep_previous(std::span<const StagedFile> files) {
    remove_tree(UNDO); // what a cut left of an unfinished list
    // The highest release seen goes back too: until the marker is gone, the apply has not happened.
    std::vector<std::string_view> targets(std::begin(RECORDS), std::end(RECORDS));
    targets.push_back(HIGHEST_RECORD);
    for (const StagedFile& file : files) {
        if (!file.in_place)
            targets.push_back(file.entry->path);
        // The kernel's swap replaces the previous kernel too, and an undo must give that back whole.
        if (!file.in_place && file.is_kernel())
            targets.push_back(PREVIOUS_KERNEL);
    }

    std::string list;
    for (const std::string_view target : targets) {
        const auto stat = fs::stat(target);
        if (!stat) {
            base::append(list, "{}{}\n", ABSENT, target);
            continue;
        }
        TRY(copy(target, undo_path(target)));
        base::append(list, "{}{:o} {}\n", KEPT, stat->mode, target);
    }
    return write(UNDO_LIST, base::as_bytes(list));
}

Outcome<> write_beside_target(const StagedFile& file) {
    if (file.is_kernel())
        return about(KERNEL_NOT_WRITTEN, fs::write(file.new_path(), file.content.span()));

    TRY(write(file.new_path(), file.content.span()));
    if (is_program(file.entry->path))
        TRY(about(file.entry->path, fs::chmod(file.new_path(), EXECUTABLE)));
    return {};
}

// The kernel in place is copied beside the previous kernel's name, which the loader's menu offers, and renamed over
// it once whole; only then is the new one renamed over the kernel: at no moment is there no kernel to start, nor a
// partial one under either name.
Outcome<> swap_kernel(const StagedFile& file) {
    if (fs::exists(KERNEL)) {
        const std::string beside = new_path_of(PREVIOUS_KERNEL);
        const Outcome<> kept =
            copy(KERNEL, beside).and_then([&] { return about(PREVIOUS_KERNEL, fs::rename(beside, PREVIOUS_KERNEL)); });
        if (!kept) {
            discard(beside);
            return failure("eski çekirdek saklanamadı: {}", kept.error());
        }
    }
    return about(KERNEL_NOT_WRITTEN, fs::rename(file.new_path(), KERNEL));
}

// Whether a file below /boot was put in place.
Outcome<bool> install(std::span<const StagedFile> files) {
    for (const StagedFile& file : files) {
        if (!file.in_place)
            TRY(write_beside_target(file));
    }

    bool on_efi_partition = false;
    for (const StagedFile& file : files) {
        const std::string& target = file.entry->path;
        if (!file.in_place) {
            TRY(file.is_kernel() ? swap_kernel(file) : about(target, fs::rename(file.new_path(), target)));
            on_efi_partition |= is_on_efi_partition(target);
        }
        io::print("  güncellendi: {}\n", target);
    }
    return on_efi_partition;
}

struct Undone {
    bool on_efi_partition = false; // a file below /boot was changed back
};

// Puts back every target that UNDO_LIST names, as it was before the apply, and removes what the apply left beside
// them. Without the list nothing was replaced. Each step can be repeated, so a cut in here is undone again.
Outcome<Undone> undo() {
    Undone undone;
    const auto list = read_text(UNDO_LIST);
    for (const std::string_view line : base::lines(list.value_or(""))) {
        const bool kept = line.starts_with(KEPT);
        if (!kept && !line.starts_with(ABSENT))
            continue;
        const auto [mode_text, kept_target] =
            base::split_once(line.substr(KEPT.size()), " ").value_or(base::TextPair{});
        const std::string_view target = kept ? kept_target : line.substr(ABSENT.size());
        discard(new_path_of(target));

        if (!kept) {
            if (fs::exists(target)) {
                TRY(about(target, fs::remove(target)));
                undone.on_efi_partition |= is_on_efi_partition(target);
            }
            continue;
        }
        const auto previous = TRY_OR(digest_of(undo_path(target)), base::format("{}: geri alınamadı", target));
        const auto current = digest_of(target);
        const auto stat = fs::stat(target);
        const uint32_t mode = base::parse<uint32_t>(mode_text, 8).value_or(0644);
        if (current && stat && stat->mode == mode && *current == previous)
            continue;
        TRY(copy(undo_path(target), new_path_of(target)));
        static_cast<void>(fs::chmod(new_path_of(target), mode));
        TRY(about(target, fs::rename(new_path_of(target), target)));
        undone.on_efi_partition |= is_on_efi_partition(target);
    }
    discard_records();
    return undone;
}

Outcome<bool> apply_staged(Run run) {
    const Manifest manifest = TRY(staged_manifest());
    TRY(refuse_stale(manifest, run == Run::Fresh ? Offer::Install : Offer::Resumed));
    const std::vector<StagedFile> files = TRY(collect(manifest));

    const bool needs_efi = std::ranges::any_of(files, &Entry::is_on_efi_partition, &StagedFile::entry);
    if (needs_efi && !is_efi_partition_mounted())
        return failure("EFI bölümü /boot'a bağlı değil");

    // Only a list from this apply tells what the previous release was; without it nothing has been replaced yet.
    if (run == Run::Fresh || !fs::exists(UNDO_LIST))
        TRY(keep_previous(files));

    // Written before anything is installed, so that a disk too full for them installs nothing.
    TRY(prepare_records(manifest));
    const bool needs_restart = TRY(install(files));
    TRY(commit_records());
    TRY(raise_highest(manifest));

    // From here on the new release is whole.
    TRY(about(APPLYING, fs::remove(APPLYING)));
    io::print("Kovra OS {} kuruldu ({} dosya).\n", manifest.version, files.size());
    remove_tree(STAGE);
    remove_tree(UNDO);
    return needs_restart;
}

// After a failure: the release before, whole again. Only then does the marker go, so that a cut in the middle of
// this leaves it for the next boot.
Outcome<Undone> go_back(std::string_view error) {
    // After the undo, which frees what the apply took of a full disk.
    const Outcome<Undone> undone = undo();
    static_cast<void>(write_line(LAST_ERROR, error));
    TRY(undone);
    TRY(about(APPLYING, fs::remove(APPLYING)));
    remove_tree(UNDO);
    return *undone;
}

} // namespace

Outcome<bool> apply() {
    if (!fs::exists(PENDING))
        return failure("bekleyen sistem güncellemesi yok");

    // Under its other name the marker cannot make the kernel start a failing update at every boot, yet it tells the
    // next boot that an apply was begun.
    discard(APPLYING);
    TRY(about(PENDING, fs::rename(PENDING, APPLYING)));
    // What an earlier apply kept is not the release before this one.
    remove_tree(UNDO);

    const Outcome<bool> outcome = apply_staged(Run::Fresh);
    if (!outcome)
        static_cast<void>(go_back(outcome.error()));
    return outcome;
}

Outcome<Resumed> resume() {
    Resumed resumed{.version = read_text(APPLYING).value_or("")};
    discard(INTERRUPTED);

    const Outcome<bool> finished = apply_staged(Run::Resumed);
    resumed.finished = finished.has_value();
    if (finished) {
        resumed.needs_restart = *finished;
    } else {
        resumed.reason = finished.error();
        resumed.needs_restart = TRY(go_back(resumed.reason)).on_efi_partition;
    }
    resumed.now = current_version();

    std::string record =
        base::format("{}\n{}\n{}\n", resumed.finished ? FINISHED : UNDONE, resumed.version, resumed.now);
    if (!resumed.finished)
        base::append(record, "{}\n", resumed.reason);
    static_cast<void>(write(INTERRUPTED, base::as_bytes(record)));
    return resumed;
}

std::optional<std::string> interruption_report() {
    const auto record = read_text(INTERRUPTED);
    if (!record)
        return std::nullopt;
    const auto lines = base::lines(*record);
    const auto line = [&](size_t index) { return index < lines.size() ? base::trim(lines[index]) : ""; };
    if (line(0) == FINISHED)
        return base::format("Yarıda kalan güncelleme {} açılışta tamamlandı.", line(1));
    return base::format("Yarıda kalan güncelleme {} açılışta geri alındı, kurulu sürüm {}: {}", line(1), line(2),
                        line(3));
}

} // namespace kovra::sysupdate
