#include "user/src/sysupdate/files.h"

#include "base/text.h"

namespace kovra::sysupdate {

std::string staged_path(std::string_view target) {
    return base::format("{}/files{}", STAGE, target);
}

bool is_efi_partition_mounted() {
    return fs::exists("/boot/boot");
}

Outcome<> about(std::string_view subject, Result<> result) {
    if (!result)
        return failure("{}: {}", subject, fs::error_text(result.error()));
    return {};
}

std::optional<std::string> read_text(std::string_view path) {
    const auto text = fs::read_text(path);
    if (!text)
        return std::nullopt;
    return std::string(base::trim(*text));
}

Outcome<> write(std::string_view path, base::Bytes bytes) {
    const auto folder_and_name = base::rsplit_once(path, "/");
    const Result<> made = folder_and_name ? fs::mkdir_all(folder_and_name->first) : Result<>();

    // Where a file stands in a directory's place, the write gives the clearer reason.
    if (!made && made.error() != Errno::Exists)
        return about(path, made);
    return about(path, fs::write(path, bytes));
}

Outcome<> write_line(std::string_view path, std::string_view line) {
    return write(path, base::as_bytes(base::format("{}\n", line)));
}

void discard(std::string_view path) {
    static_cast<void>(fs::remove(path));
}

void remove_tree(std::string_view path) {
    // Every directory is found before what it holds, so the reverse order empties each before it goes.
    std::vector<std::string> directories{std::string(path)};
    for (size_t index = 0; index < directories.size(); ++index) {
        for (const auto& [name, stat] : fs::read_dir(directories[index]).value_or(std::vector<fs::DirEntry>())) {
            if (name == "." || name == "..")
                continue;

            std::string child = base::format("{}/{}", directories[index], name);
            if (stat.kind == abi::FileKind::Directory)
                directories.push_back(std::move(child));
            else
                discard(child);
        }
    }

    for (const std::string& directory : std::views::reverse(directories))
        discard(directory);
}

} // namespace kovra::sysupdate
