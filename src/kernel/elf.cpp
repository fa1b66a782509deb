// Building a process's memory from a program file.
#include "kernel/elf.h"

#include <algorithm>

#include "base/scope.h"
#include "fs/permissions.h"
#include "fs/vfs.h"
#include "kernel/users.h"

namespace kernel::elf {
namespace {

using memory::AddressSpace;

constexpr size_t READ_CHUNK_SIZE = 256 * 1024;
constexpr uint64_t STACK_ALIGNMENT = 16;

// A program file, with its first bytes read.
struct Source {
    fs::vfs::File file;
    uint64_t size;
    std::vector<uint8_t> head;
};

// The file's size was checked, so an early end means that it shrank meanwhile.
Result<void> read_exactly(fs::vfs::File& file, base::MutableBytes bytes) {
    while (!bytes.empty()) {
        const uint64_t count = TRY(file.read(bytes));
        if (count == 0)
            return std::unexpected(ImageError::InvalidSegment);
        bytes = bytes.subspan(count);
    }
    return {};
}

// A user's rights, where to open is to run: the file that is judged is the file that is read.
class RunAs final : public fs::Rights {
public:
    explicit RunAs(uint32_t uid) : user_(uid) {}

    bool may_search(const fs::Step& folder) const override { return user_.may_search(folder); }
    bool may_see(const fs::Walk& walk) const override { return user_.may_see(walk); }
    bool may_open(const fs::Walk& walk, uint32_t) const override {
        return walk.entry().entry.kind == fs::Kind::File && user_.may_access(walk, fs::Access::Execute);
    }
    bool may_change_entry(const fs::Walk&, bool) const override { return false; }
    bool may_change_mode(const fs::Walk&) const override { return false; }
    uint32_t owner() const override { return user_.owner(); }

private:
    fs::UserRights user_;
};

Result<Source> open_program(std::string_view path, uint32_t uid) {
    const RunAs rights{uid};
    if (TRY(fs::stat(path, rights)).is_directory())
        return std::unexpected(fs::FsError::IsDirectory);

    fs::vfs::File file = TRY(fs::vfs::File::open(path, fs::vfs::READ, 0, 0, rights));
    const uint64_t size = TRY(file.checked_size());
    Source source{std::move(file), size};
    source.head.resize(std::min<uint64_t>(source.size, HEAD_SIZE));
    TRY(read_exactly(source.file, source.head));
    return source;
}

// The most bytes of the file between two segments that are read along with them rather than skipped by a second read:
// each call to the disk costs far more than a few pages more in one.
constexpr uint64_t MAX_GAP = 64 * 1024;

// Segments that follow each other in the file, closely enough to be read in one go.
struct Extent {
    std::span<const Segment> segments;
    uint64_t start, end;
};

Result<void> load_extent(AddressSpace& space, fs::vfs::File& file, const Extent& extent) {
    auto chunk = base::Buffer<>::create(std::min<uint64_t>(extent.end - extent.start, READ_CHUNK_SIZE));
    if (!chunk)
        return std::unexpected(ImageError::OutOfMemory);

    file.seek(extent.start);
    for (uint64_t done = extent.start; done < extent.end; done += chunk->size()) {
        chunk->truncate(extent.end - done);
        TRY(read_exactly(file, chunk->span()));
        for (const Segment& segment : extent.segments) {
            const uint64_t from = std::max(done, segment.file_offset);
            const uint64_t to = std::min(done + chunk->size(), segment.file_offset + segment.file_size);
            if (from < to)
                space.load(segment.address + (from - segment.file_offset),
                           chunk->span().subspan(from - done, to - from));
        }
    }
    return {};
}

// Maps every segment, and reads the file's bytes of neighbours together, so that a small program costs the disk one
// read beside its first page.
Result<void> load_segments(AddressSpace& space, fs::vfs::File& file, std::span<const Segment> segments) {
    for (const Segment& segment : segments) {
        const uint64_t page_count = (segment.end_page() - segment.first_page()) / memory::PAGE_SIZE;
        if (!space.map(segment.first_page(), page_count, segment.protection))
            return std::unexpected(ImageError::OutOfMemory);
    }

    for (size_t first = 0; first < segments.size();) {
        Extent extent{segments.subspan(first, 1), segments[first].file_offset,
                      segments[first].file_offset + segments[first].file_size};
        while (first + extent.segments.size() < segments.size()) {
            const Segment& next = segments[first + extent.segments.size()];
            if (next.file_offset < extent.end || next.file_offset - extent.end > MAX_GAP)
                break;
            extent = {segments.subspan(first, extent.segments.size() + 1), extent.start,
                      std::max(extent.end, next.file_offset + next.file_size)};
        }
        if (extent.end > extent.start)
            TRY(load_extent(space, file, extent));
        first += extent.segments.size();
    }
    return {};
}

// The top of the stack holds the argument records and, above them, their texts. Gives the records' address.
Result<uint64_t> build_stack(AddressSpace& space, const Arguments& arguments) {
    uint64_t text_size = 0;
    for (const std::string& argument : arguments)
        text_size += argument.size();
    if (arguments.size() > abi::MAX_ARGUMENTS || text_size > abi::MAX_ARGUMENT_BYTES)
        return std::unexpected(ImageError::TooLarge);

    constexpr uint64_t BOTTOM = memory::USER_STACK_TOP - memory::USER_STACK_SIZE;
    if (!space.map(BOTTOM, memory::USER_STACK_SIZE / memory::PAGE_SIZE, memory::Protection::ReadWrite))
        return std::unexpected(ImageError::OutOfMemory);

    const uint64_t records_size = arguments.size() * sizeof(abi::Argument);
    const uint64_t records = (memory::USER_STACK_TOP - text_size - records_size) & ~(STACK_ALIGNMENT - 1);

    base::Writer top;
    for (uint64_t address = records + records_size; const std::string& argument : arguments) {
        top.le<uint64_t>(address).le<uint64_t>(argument.size());
        address += argument.size();
    }
    for (const std::string& argument : arguments)
        top.put(argument);

    space.load(records, top.bytes());
    return records;
}

Result<Image> load_executable(Source source, std::string_view name, const Arguments& arguments, uint32_t uid) {
    const Layout layout = TRY(parse(source.head, source.size));
    AddressSpace space = TRY_OR(AddressSpace::create(uid), ImageError::OutOfMemory);
    const uint64_t records = TRY(build_stack(space, arguments));
    TRY(load_segments(space, source.file, layout.segments));

    // The stack is aligned as for a function that has just been called.
    auto registers = sched::process::initial_registers(layout.entry, records - sizeof(uint64_t));
    registers.rdi = arguments.size();
    registers.rsi = records;
    return Image{std::string{name}, std::move(space), registers};
}

} // namespace

std::string_view LoadError::to_string() const {
    return std::visit(base::Overloaded{[](fs::FsError error) { return fs::message(error); },
                                       [](ImageError error) { return elf::to_string(error); }},
                      cause);
}

abi::Errno LoadError::errno_() const {
    if (const auto* error = std::get_if<fs::FsError>(&cause))
        return abi::Errno{fs::errno_(*error)};

    switch (std::get<ImageError>(cause)) {
    case ImageError::OutOfMemory: return abi::Errno::NoMemory;
    case ImageError::TooLarge: return abi::Errno::TooBig;
    default: return abi::Errno::BadExecutable;
    }
}

Result<Image> load(std::string_view path, const Arguments& arguments, uint32_t uid) {
    Source source = TRY(open_program(path, uid));
    if (!is_script(source.head))
        return load_executable(std::move(source), fs::last_name(path), arguments, uid);

    const auto command = TRY_OR(interpreter_command(source.head), ImageError::NotElf);
    Arguments expanded(command.begin(), command.end());
    expanded.emplace_back(path);
    if (!arguments.empty())
        expanded.insert(expanded.end(), arguments.begin() + 1, arguments.end());

    // The interpreter is loaded as an executable, so one that is a script itself is refused.
    return load_executable(TRY(open_program(fs::join("/", command.front()), uid)), fs::last_name(path), expanded, uid);
}

Result<sched::process::Started> spawn_with_uid(std::string_view path, const Arguments& arguments,
                                               std::optional<uint32_t> uid) {
    const auto process = std::make_shared<sched::process::Process>();
    const sched::process::Process* parent = sched::current_process();
    if (parent) {
        process->cwd = parent->cwd;
        process->descriptors = parent->descriptors.standard_streams();
    }

    if (!uid)
        uid = parent ? parent->uid : users::acting_uid();
    process->uid = TRY_OR(uid, fs::FsError::PermissionDenied);

    Image image = TRY(load(fs::join(process->cwd, path), arguments, process->uid));
    process->name = std::move(image.name);
    process->memory = std::move(image.memory);
    return TRY_OR(sched::process::start(process, image.registers), ImageError::OutOfMemory);
}

} // namespace kernel::elf
