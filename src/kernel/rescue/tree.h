// Walking, copying and deleting whole trees with root's rights. None stops at an entry that fails. Paths are
// normalised. Any user can nest folders as deep as he likes, so the walks keep the folders they are in on the heap and
// the path in one string, and go to any depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/buffer.h"
#include "base/bytes.h"
#include "base/function_ref.h"
#include "fs/error.h"
#include "fs/metadata.h"

namespace kernel::rescue {

// What a copy is given on a volume that stores owners.
struct Rights {
    uint32_t uid = 0;
    uint32_t gid = 0;
    std::optional<uint16_t> mode = std::nullopt; // or else the one it has
};

// Decides that for the copy at a path, given its original.
using RightsRule = base::FunctionRef<Rights(std::string_view copy, const fs::Metadata& original)>;

// Gives the contents of the copy at `destination` of the file at `source`; nothing fails that file.
using ContentsRule = base::FunctionRef<std::optional<base::Buffer<>>(
    std::string_view source, std::string_view destination, base::Buffer<> contents)>;

std::optional<base::Buffer<>> unchanged(std::string_view, std::string_view, base::Buffer<> contents);

struct CopyCounters {
    uint64_t files = 0;
    uint64_t errors = 0;
};

// What a walk does at each place.
class TreeVisitor {
public:
    // Whether to walk into the folder at `path`; `found` is what `fs::stat` says of it.
    virtual bool visit(std::string_view path, const fs::Result<fs::Metadata>& found) = 0;
    // A folder that was walked into but cannot be read.
    virtual void unlisted(std::string_view) {}
    // After everything in a folder that was walked into.
    virtual void left(std::string_view) {}

protected:
    ~TreeVisitor() = default;
};

// `top`, then everything below it, each folder before what it holds, in directory order.
void walk_tree(std::string_view top, TreeVisitor& visitor);

// Makes the directory unless it is there, and gives it the rights.
fs::Result<> provide_directory(std::string_view path, const Rights& rights);

// Replaces the file's contents; its rights are set before the contents are written.
fs::Result<> put_file(std::string_view path, base::Bytes contents, const Rights& rights);

// Overwrites files, keeps those that only the destination has, and prints a line for each failure.
void copy_tree(std::string_view source, std::string_view destination, RightsRule rule, ContentsRule contents,
               CopyCounters& counters);

// Gives the number of entries that are left.
uint64_t remove_tree(std::string_view path);
uint64_t remove_contents(std::string_view directory);

} // namespace kernel::rescue
