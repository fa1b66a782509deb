// Where the updater keeps its state, and how it reads and writes whole files. Nothing locks these files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/format.h"
#include "user/src/fs.h"
#include "user/src/net/url.h"

namespace kovra::sysupdate {

using net::Outcome;

constexpr std::string_view LATEST_MANIFEST = "/var/verid/system/manifest";
constexpr std::string_view LATEST_SIGNATURE = "/var/verid/system/manifest.sig";
constexpr std::string_view INSTALLED_MANIFEST = "/var/verid/system/installed";
constexpr std::string_view LAST_ERROR = "/var/verid/system/last-error";

constexpr std::string_view STAGE = "/var/verid/system/stage";
constexpr std::string_view STAGED_MANIFEST = "/var/verid/system/stage/manifest";
constexpr std::string_view STAGED_SIGNATURE = "/var/verid/system/stage/manifest.sig";

// The marker of a complete stage, which the kernel looks for at boot, and its name once the installation has begun.
constexpr std::string_view PENDING = "/var/verid/system/pending";
constexpr std::string_view APPLYING = "/var/verid/system/applying";

// Where the file that belongs at `target` waits in the stage.
std::string staged_path(std::string_view target);

bool is_efi_partition_mounted();

template <class... Args>
std::unexpected<std::string> failure(base::FormatString<Args...> pattern, const Args&... args) {
    return std::unexpected(base::format(pattern, args...));
}

// Turns a call's error into "{subject}: {reason}".
Outcome<> about(std::string_view subject, Result<> result);

// Trimmed; bytes that are not UTF-8 are replaced.
std::optional<std::string> read_text(std::string_view path);

// Makes the missing directories first.
Outcome<> write(std::string_view path, base::Bytes bytes);
Outcome<> write_line(std::string_view path, std::string_view line);

// These two remove what they can, and report nothing.
void discard(std::string_view path);
void remove_tree(std::string_view path);

} // namespace kovra::sysupdate
