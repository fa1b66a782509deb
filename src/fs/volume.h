// A file system in use: a shared handle, and the sleeping mutex that every operation on the volume runs under.
// Lock order: an open file's mutex, then this one, then the device's.
#pragma once

#include "fs/file_system.h"
#include "sched/mutex.h"

namespace fs {

class Volume {
public:
    // What a handle refers to. It lives as long as its mount, an open file or a running operation.
    struct State {
        std::string_view kind;
        std::string label;
        std::string copy_in_use; // As the file system said at mount.
        uint64_t serial = 0;     // no two volumes opened since the start share one
        std::unique_ptr<FileSystem> files;
        sched::mutex::Mutex<> mutex;
        sched::mutex::Mutex<> turnstile; // shut when the machine switches off, and then passed on the way to `mutex`
        std::atomic<bool> frozen{false};
    };

    class [[nodiscard]] Guard {
    public:
        // The system's work, until the holder says whose it is (`FileSystem::work_for`).
        explicit Guard(State& state) : held_(state.mutex.lock()), files_(state.files.get()) { files_->work_for(0); }
        FileSystem* operator->() const { return files_; }

    private:
        sched::mutex::Mutex<>::Guard held_;
        FileSystem* files_;
    };

    explicit Volume(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::string_view kind() const { return state_->kind; }
    const std::string& label() const { return state_->label; }
    const std::string& copy_in_use() const { return state_->copy_in_use; }
    bool is_ext2() const;
    uint64_t changes() const { return state_->files->changes(); }
    uint64_t root_number() const { return state_->files->root_number(); }
    uint64_t serial() const { return state_->serial; }

    // `volume.lock()->check(reporter, repair)`
    Guard lock() const {
        // Only a frozen volume shuts the turnstile, and it stays shut: there the caller waits for good.
        if (state_->frozen.load(std::memory_order_acquire))
            state_->turnstile.lock().unlock();
        return Guard{*state_};
    }

    // Admits no more operations, for good, and waits for the one under way. False when that takes too long.
    bool freeze(uint64_t patience_ms) const;

    std::weak_ptr<State> watch() const { return state_; }
    bool operator==(const Volume&) const = default;

private:
    std::shared_ptr<State> state_;
};

// Whether the calling thread may take the blocks that an ext2 volume keeps for root: the kernel's own threads and
// root's programs may, other users' programs may not. The kernel defines it, since `fs` knows no processes.
bool may_take_reserved_blocks();

// Opens a device as ext2, exFAT or FAT32 without mounting it. Where the volume is refused, `why` gets the driver's
// line on what it refused.
Result<Volume> open_volume(const storage::DeviceHandle& device, std::string* why = nullptr);

} // namespace fs
