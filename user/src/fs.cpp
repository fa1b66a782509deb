#include "user/src/fs.h"

#include "base/utf8.h"

namespace kovra::fs {

using sys::Call;

Result<File> File::open(std::string_view path, uint32_t flags) {
    return File{TRY(sys::call(Call::Open, path, flags))};
}

File::~File() {
    if (descriptor_ != CLOSED)
        sys::call_unchecked(Call::Close, descriptor_);
}

Result<size_t> File::read(base::MutableBytes buffer) const {
    return sys::call(Call::Read, descriptor_, buffer);
}

Result<size_t> File::write(base::Bytes bytes) const {
    return sys::call(Call::Write, descriptor_, bytes);
}

Result<size_t> File::read_fully(base::MutableBytes buffer) const {
    size_t filled = 0;
    while (filled < buffer.size()) {
        const size_t count = TRY(read(buffer.subspan(filled)));
        if (count == 0)
            break;
        filled += count;
    }
    return filled;
}

Result<std::vector<uint8_t>> File::read_to_end() const {
    base::Writer contents;
    std::vector<uint8_t> chunk(abi::MAX_TRANSFER_BYTES);
    while (const size_t count = TRY(read(chunk)))
        contents.put(std::span(chunk).first(count));
    return contents.finish();
}

Result<> File::write_all(base::Bytes bytes) const {
    while (!bytes.empty()) {
        const size_t count = TRY(write(bytes));
        if (count == 0)
            return std::unexpected(Errno::NoSpace);
        bytes = bytes.subspan(count);
    }
    return {};
}

Result<> File::seek(uint64_t position) const {
    TRY(sys::call(Call::Seek, descriptor_, position, abi::SEEK_FROM_START));
    return {};
}

Result<std::vector<uint8_t>> read(std::string_view path) {
    return TRY(File::open(path)).read_to_end();
}

Result<std::string> read_text(std::string_view path) {
    return base::utf8::lossy(TRY(read(path)));
}

Result<> write(std::string_view path, base::Bytes bytes) {
    return TRY(File::open(path, REPLACE)).write_all(bytes);
}

Result<> write_secret(std::string_view path, std::string_view text) {
    constexpr uint32_t OWNER_ONLY = 0600;
    const File file = TRY(File::open(path, REPLACE));
    TRY(chmod(path, OWNER_ONLY));
    return file.write_all(base::as_bytes(text));
}

Result<std::vector<DirEntry>> read_dir(std::string_view path) {
    const File directory = TRY(File::open(path, abi::OPEN_READ | abi::OPEN_DIRECTORY));
    std::vector<DirEntry> entries;
    for (;;) {
        abi::Dirent record{};
        if (TRY(sys::call(Call::ReadDir, directory.descriptor(), entries.size(), &record)) == 0)
            return entries;
        const std::string_view name = std::string_view(record.name).substr(0, record.name_length);
        entries.push_back({base::utf8::lossy(name),
                           {.kind = record.kind,
                            .size = record.size,
                            .mode = record.mode,
                            .uid = record.uid,
                            .gid = record.gid,
                            .mtime = record.mtime}});
    }
}

Result<sys::Stat> stat(std::string_view path) {
    sys::Stat record{};
    TRY(path_call(Call::Stat, path, &record));
    return record;
}

bool exists(std::string_view path) {
    return stat(path).has_value();
}

bool is_directory(std::string_view path) {
    const auto record = stat(path);
    return record && record->kind == abi::FileKind::Directory;
}

bool is_file(std::string_view path) {
    const auto record = stat(path);
    return record && record->kind == abi::FileKind::File;
}

Result<> mkdir(std::string_view path) {
    return path_call(Call::MkDir, path);
}

Result<> mkdir_all(std::string_view path) {
    for (size_t end = 0; end < path.size();) {
        end = std::min(path.find('/', end + 1), path.size());
        if (!is_directory(path.substr(0, end)))
            TRY(mkdir(path.substr(0, end)));
    }
    return {};
}

Result<> remove(std::string_view path) {
    return path_call(Call::Remove, path);
}

Result<> rename(std::string_view from, std::string_view to) {
    return path_call(Call::Rename, from, to);
}

Result<> chmod(std::string_view path, uint32_t mode) {
    return path_call(Call::Chmod, path, mode);
}

Result<> chown(std::string_view path, uint32_t uid, uint32_t gid) {
    return path_call(Call::Chown, path, uid, gid);
}

Result<abi::StatFs> statfs(std::string_view path) {
    abi::StatFs sizes{};
    TRY(path_call(Call::StatFs, path, &sizes));
    return sizes;
}

std::string_view error_text(Errno error) {
    constexpr auto BROKEN_PIPE = Errno{-32};
    static constexpr std::pair<Errno, std::string_view> TEXTS[] = {
        {Errno::NotPermitted, "operation not permitted"},
        {Errno::NotFound, "no such file or directory"},
        {Errno::NoSuchProcess, "no such process"},
        {Errno::Io, "I/O error"},
        {Errno::TooBig, "argument list too long"},
        {Errno::BadExecutable, "not an executable"},
        {Errno::BadDescriptor, "bad file descriptor"},
        {Errno::NoMemory, "out of memory"},
        {Errno::AccessDenied, "permission denied"},
        {Errno::BadAddress, "bad address"},
        {Errno::Busy, "device or resource busy"},
        {Errno::NoDevice, "no such device"},
        {Errno::Exists, "already exists"},
        {Errno::NotDirectory, "not a directory"},
        {Errno::IsDirectory, "is a directory"},
        {Errno::Invalid, "invalid argument"},
        {Errno::TooManyDescriptors, "too many open files"},
        {Errno::NoSpace, "no space left on device"},
        {Errno::ReadOnly, "read-only file system"},
        {BROKEN_PIPE, "broken pipe"},
        {Errno::NameTooLong, "file name too long"},
        {Errno::NotEmpty, "directory not empty"},
        {Errno::NotSupported, "operation not supported"},
    };
    for (const auto& [known, text] : TEXTS) {
        if (known == error)
            return text;
    }
    return "error";
}

} // namespace kovra::fs
