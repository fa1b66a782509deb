#include "fs/error.h"

#include <array>
#include <utility>

namespace fs {
namespace {

struct Description {
    std::string_view name;
    int64_t number;
    std::string_view message;
};

constexpr auto DESCRIPTIONS = std::to_array<Description>({
    {"NotFound", -2, "no such file or directory"},
    {"Exists", -17, "already exists"},
    {"NotDirectory", -20, "not a directory"},
    {"IsDirectory", -21, "is a directory"},
    {"NotEmpty", -39, "directory not empty"},
    {"NoSpace", -28, "no space left on device"},
    {"InvalidPath", -22, "invalid path"},
    {"PermissionDenied", -13, "permission denied"},
    {"NotSupported", -95, "operation not supported"},
    {"NotMounted", -2, "no file system mounted"},
    {"ReadOnly", -30, "read-only file system"},
    {"Busy", -16, "device or resource busy"},
    {"Corrupt", -5, "file system is corrupt"},
    {"Io", -5, "I/O error"},
    {"NameTooLong", -36, "file name too long"},
    {"NoDevice", -19, "no such device"},
});
static_assert(DESCRIPTIONS.size() == std::to_underlying(FsError::NoDevice) + 1);

} // namespace

std::string_view name(FsError error) {
    return DESCRIPTIONS[std::to_underlying(error)].name;
}

std::string_view message(FsError error) {
    return DESCRIPTIONS[std::to_underlying(error)].message;
}

int64_t errno_(FsError error) {
    return DESCRIPTIONS[std::to_underlying(error)].number;
}

} // namespace fs
