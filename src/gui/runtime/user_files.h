// The desktop's work on users' files: listing the Desktop folder, new folders, the trash, and wallpaper pictures.
// All of it runs on background threads, which leave their results in slots for the compositor to take.
#pragma once

#include "gui/system.h"

namespace gui {
namespace runtime {

std::optional<Session> signed_in();

// Nothing for a device, a directory, or a file that is larger than `max_bytes`.
std::optional<base::Buffer<>> read_plain_file(std::string_view path, uint64_t max_bytes);

} // namespace runtime

// These do nothing while nobody is signed in.
namespace desk {

void scan_async();
std::optional<Listing> take_scan();
void new_folder_async();
void trash_async(std::string path);

} // namespace desk

namespace wallpaper {

// Reads the picture only if the user `uid` may read it, since everybody sees it, on the login screen too.
void request_image(std::string path, uint32_t uid, Size screen, uint8_t dim_percent);
std::optional<LoadedWallpaper> take_loaded();

} // namespace wallpaper
} // namespace gui
