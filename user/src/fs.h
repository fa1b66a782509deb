// Files and directories. Every call reports the kernel's error unchanged and prints nothing.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fs/path.h"
#include "user/src/sys.h"

namespace kovra::fs {

using ::fs::join;
using ::fs::without_trailing_slashes;

constexpr uint32_t REPLACE = abi::OPEN_WRITE | abi::OPEN_CREATE | abi::OPEN_TRUNCATE;

// An open descriptor, of a file or anything else that is read and written.
class File {
public:
    static Result<File> open(std::string_view path, uint32_t flags = abi::OPEN_READ);

    explicit File(uint64_t descriptor) : descriptor_(descriptor) {}
    File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, CLOSED)) {}
    File& operator=(File&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    ~File();

    uint64_t descriptor() const { return descriptor_; }

    // One call each: the count may be short, and 0 from `read` is the end.
    Result<size_t> read(base::MutableBytes buffer) const;
    Result<size_t> write(base::Bytes bytes) const;

    // Reads until the buffer is full or the file ends.
    Result<size_t> read_fully(base::MutableBytes buffer) const;
    Result<std::vector<uint8_t>> read_to_end() const;

    // A write that takes nothing counts as NoSpace.
    Result<> write_all(base::Bytes bytes) const;

    Result<> seek(uint64_t position) const;

private:
    static constexpr uint64_t CLOSED = UINT64_MAX;

    uint64_t descriptor_;
};

struct DirEntry {
    std::string name;
    sys::Stat stat; // without the read-only flag and the block size
};

Result<std::vector<uint8_t>> read(std::string_view path);

// Bytes that are not UTF-8 are replaced.
Result<std::string> read_text(std::string_view path);

// Creates or empties the file first.
Result<> write(std::string_view path, base::Bytes bytes);

inline Result<> write(std::string_view path, std::string_view text) {
    return write(path, base::as_bytes(text));
}

// Makes the file its owner's alone while it is still empty.
Result<> write_secret(std::string_view path, std::string_view text);

// In the kernel's order.
Result<std::vector<DirEntry>> read_dir(std::string_view path);

Result<sys::Stat> stat(std::string_view path);
bool exists(std::string_view path);
bool is_directory(std::string_view path);
bool is_file(std::string_view path);

// A call that takes a path and a few more words, and whose result is only success or an error.
template <class... Arguments>
Result<> path_call(sys::Call number, std::string_view path, const Arguments&... further) {
    TRY(sys::call(number, path, further...));
    return {};
}

Result<> mkdir(std::string_view path);

// Makes the directory and those above it, as far as they are missing.
Result<> mkdir_all(std::string_view path);

// A file or an empty directory.
Result<> remove(std::string_view path);
Result<> rename(std::string_view from, std::string_view to);
Result<> chmod(std::string_view path, uint32_t mode);
Result<> chown(std::string_view path, uint32_t uid, uint32_t gid);
Result<abi::StatFs> statfs(std::string_view path);

std::string_view error_text(Errno error);

} // namespace kovra::fs
