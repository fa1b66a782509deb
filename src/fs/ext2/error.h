// What the ext2 driver and its checker can fail with.
#pragma once

#include "base/try.h"
#include "fs/error.h"

namespace fs::ext2 {

enum class Error : uint8_t {
    NotFound,
    Exists,
    NotDirectory,
    IsDirectory,
    NotEmpty,
    NoSpace,
    InvalidPath,
    NameTooLong,
    Unsupported,
    ReadOnly,
    Corrupt,
    Io,
};

template <class T = void>
using Result = std::expected<T, Error>;

// The enumerator's own name, such as "NoSpace".
std::string_view to_string(Error error);

// These let TRY pass errors up to the VFS, and in from the block cache.
FsError convert_error(Error error, base::As<FsError>);
Error convert_error(FsError error, base::As<Error>);

} // namespace fs::ext2
