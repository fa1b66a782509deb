// The threads "desk-scan", "desk-mkdir", "desk-trash" and "wallpaper". The file system checks no user, so they do.
#include "gui/runtime/user_files.h"

#include "base/format.h"
#include "base/try.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "gui/runtime/errand.h"
#include "gui/wake.h"
#include "gui/wallpaper.h"
#include "kernel/users.h"
#include "log/log.h"
#include "memory/pmm.h"

namespace gui {
namespace runtime {

std::optional<Session> signed_in() {
    const auto session = TRY(kernel::users::current_session());
    return Session{session.name, session.home, session.uid};
}

std::optional<base::Buffer<>> read_plain_file(std::string_view path, uint64_t max_bytes) {
    auto file = fs::vfs::File::open(fs::join("/", path), fs::vfs::READ);
    if (!file || file->size() > max_bytes)
        return std::nullopt;

    auto contents = base::Buffer<>::create(file->size());
    if (!contents)
        return std::nullopt;
    const auto count = file->read(contents->span());
    if (!count)
        return std::nullopt;
    contents->truncate(*count);
    return contents;
}

} // namespace runtime

namespace desk {
namespace {

constinit sync::SpinLock<std::optional<Listing>> SCANNED;

// A failure shows as a folder that does not appear, or a file that does not move.
void make_folder_if_missing(const std::string& path, const Session& owner, uint16_t mode) {
    if (!fs::stat(path))
        std::ignore = fs::mkdir_as(path, owner.uid, owner.uid, mode);
}

// `path`, or the first of "path 2", "path 3" and so on that does not exist.
std::string unused_path(const std::string& path) {
    std::string candidate = path;
    for (uint64_t number = 2; fs::stat(candidate); ++number)
        candidate = base::format("{} {}", path, number);
    return candidate;
}

void scan(Session session) {
    const kernel::users::WorkFor for_the_user{session.uid};
    Listing listing{folder(session.home), {}};
    make_folder_if_missing(listing.folder, session, 0755);

    for (const fs::Metadata& entry : fs::read_dir(listing.folder).value_or(std::vector<fs::Metadata>{}))
        listing.files.push_back({entry.name, entry.is_directory()});
    listing.files = arrange(std::move(listing.files));

    *SCANNED.lock() = std::move(listing);
    wake();
}

void make_new_folder(const Session& session) {
    const kernel::users::WorkFor for_the_user{session.uid};
    make_folder_if_missing(unused_path(folder(session.home) + "/Yeni klasör"), session, 0755);
    scan_async();
}

void move_to_trash(const Session& session, const std::string& path) {
    if (!fs::may_modify_entry(session.uid, path, true))
        return log::for_user(session.uid, "gui: no permission to move {} to trash\n", path);

    const kernel::users::WorkFor for_the_user{session.uid};
    const std::string trash = session.home + "/.Trash";
    make_folder_if_missing(trash, session, 0700);
    std::ignore = fs::rename(path, unused_path(base::format("{}/{}", trash, fs::last_name(path))));
    scan_async();
}

constinit runtime::Errand<Session> SCANNING{"desk-scan", scan};

} // namespace

void scan_async() {
    if (std::optional<Session> session = runtime::signed_in())
        SCANNING.request(std::move(*session));
}

std::optional<Listing> take_scan() {
    return std::exchange(*SCANNED.lock(), std::nullopt);
}

void new_folder_async() {
    if (const std::optional<Session> session = runtime::signed_in())
        sched::spawn_detached("desk-mkdir", [session] { make_new_folder(*session); });
}

void trash_async(std::string path) {
    if (const std::optional<Session> session = runtime::signed_in())
        sched::spawn_detached("desk-trash", [session, path] { move_to_trash(*session, path); });
}

} // namespace desk

namespace wallpaper {
namespace {

constexpr uint64_t MAX_FILE_BYTES = 64 << 20;

struct Request {
    std::string path;
    uint32_t uid;
    Size screen;
    uint8_t dim_percent;
};

constinit sync::SpinLock<std::optional<LoadedWallpaper>> LOADED;

void load(Request request) {
    const bool allowed = fs::may_access(request.uid, fs::join("/", request.path), fs::Access::Read);
    const auto file = allowed ? runtime::read_plain_file(request.path, MAX_FILE_BYTES) : std::nullopt;
    if (!file)
        return log::for_user(request.uid, "wallpaper: cannot read {}\n", request.path);

    const uint64_t free_bytes = memory::pmm::usage().free_frames * memory::PAGE_SIZE;
    auto image = from_file(file->span(), request.screen, request.dim_percent, free_bytes);
    if (!image) {
        log::for_user(request.uid, "wallpaper: {}: {}\n", request.path, image.error());
        return log::for_user(request.uid, "wallpaper: cannot read {}\n", request.path);
    }

    *LOADED.lock() = LoadedWallpaper{theme::Image{std::move(request.path)}, std::move(*image)};
    wake();
}

constinit runtime::Errand<Request> LOADER{"wallpaper", load};

} // namespace

void request_image(std::string path, uint32_t uid, Size screen, uint8_t dim_percent) {
    LOADER.request({std::move(path), uid, screen, dim_percent});
}

std::optional<LoadedWallpaper> take_loaded() {
    return std::exchange(*LOADED.lock(), std::nullopt);
}

} // namespace wallpaper
} // namespace gui
