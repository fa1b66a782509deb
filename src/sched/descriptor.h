// What a process has open. The table belongs to the process's one thread and needs no lock; the objects in it may be
// shared with other processes and bring their own.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <variant>

#include "abi/syscall.h"

namespace fs::vfs {
struct SharedFile;
}

namespace net {
struct TcpHandle;
}

namespace sched::process {

struct Console {};
using OpenFile = std::shared_ptr<fs::vfs::SharedFile>;
using Socket = std::shared_ptr<net::TcpHandle>;

// A copy is one more reference to the same object.
using Descriptor = std::variant<Console, OpenFile, Socket>;

class DescriptorTable {
public:
    // Input, output and errors, all on the console.
    static DescriptorTable on_console();

    // What a spawned program inherits: descriptors 0 to 2.
    DescriptorTable standard_streams() const;

    // Null when the number is not open.
    const Descriptor* find(uint64_t number) const;

    bool is_full() const;

    // Takes the lowest free number; nothing when the table is full.
    std::optional<uint64_t> install(Descriptor descriptor);

    // False when the number is not open.
    bool close(uint64_t number);

private:
    static constexpr size_t STANDARD_STREAMS = 3;

    std::array<std::optional<Descriptor>, abi::MAX_DESCRIPTORS> slots_;
};

} // namespace sched::process
