// What a file operation can fail with.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace fs {

enum class FsError : uint8_t {
    NotFound,
    Exists,
    NotDirectory,
    IsDirectory,
    NotEmpty,
    NoSpace,
    InvalidPath,
    PermissionDenied,
    NotSupported,
    NotMounted,
    ReadOnly,
    Busy,
    Corrupt,
    Io,
    NameTooLong,
    NoDevice,
};

template <class T = void>
using Result = std::expected<T, FsError>;

// The enumerator's own name, such as "NotFound".
std::string_view name(FsError error);

// The English text, such as "no such file or directory".
std::string_view message(FsError error);

// An error is formatted as its message.
inline std::string_view to_string(FsError error) {
    return message(error);
}

// The negative number that a system call returns.
int64_t errno_(FsError error);

// Turns `NotFound`, and no other failure, into an empty answer.
template <class T, class Error>
std::expected<std::optional<T>, Error> if_found(std::expected<T, Error> result) {
    if (result)
        return std::optional<T>{std::move(*result)};
    if (result.error() == Error::NotFound)
        return std::optional<T>{};
    return std::unexpected(result.error());
}

} // namespace fs
