#include "fs/ext2/error.h"

#include <array>
#include <utility>

namespace fs::ext2 {
namespace {

struct Description {
    std::string_view name;
    FsError general;
};

constexpr auto DESCRIPTIONS = std::to_array<Description>({
    {"NotFound", FsError::NotFound},
    {"Exists", FsError::Exists},
    {"NotDirectory", FsError::NotDirectory},
    {"IsDirectory", FsError::IsDirectory},
    {"NotEmpty", FsError::NotEmpty},
    {"NoSpace", FsError::NoSpace},
    {"InvalidPath", FsError::InvalidPath},
    {"NameTooLong", FsError::NameTooLong},
    {"Unsupported", FsError::NotSupported},
    {"ReadOnly", FsError::ReadOnly},
    {"Corrupt", FsError::Corrupt},
    {"Io", FsError::Io},
});
static_assert(DESCRIPTIONS.size() == std::to_underlying(Error::Io) + 1);

} // namespace

std::string_view to_string(Error error) {
    return DESCRIPTIONS[std::to_underlying(error)].name;
}

FsError convert_error(Error error, base::As<FsError>) {
    return DESCRIPTIONS[std::to_underlying(error)].general;
}

Error convert_error(FsError error, base::As<Error>) {
    return error == FsError::Corrupt ? Error::Corrupt : Error::Io;
}

} // namespace fs::ext2
