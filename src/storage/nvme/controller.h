// One NVMe controller with one I/O queue pair and one data buffer, and its namespaces as block devices.
// The controller's mutex is held for each command, together with the copy to or from the buffer.
#pragma once

#include <vector>

#include "sched/mutex.h"
#include "storage/block_device.h"
#include "storage/nvme/queue.h"

namespace storage::nvme {

struct Namespace {
    uint32_t id;
    uint64_t blocks;
    uint64_t block_size;
};

class Controller {
public:
    Controller(drivers::Window registers, uint64_t number);

    // Brings the controller up and finds its usable namespaces. It may touch its memory even after a failure.
    Result<void> start(bool offer_host_memory);

    uint64_t number() const { return number_; }
    const std::string& model() const { return model_; }
    const std::vector<Namespace>& namespaces() const { return namespaces_; }
    size_t max_transfer() const { return max_transfer_; }

    // At most `max_transfer` bytes, in whole blocks of the namespace.
    Result<void> read(const Namespace& space, uint64_t lba, base::MutableBytes buffer);
    Result<void> write(const Namespace& space, uint64_t lba, base::Bytes bytes);
    // Has the namespace's writes so far reach the media.
    Result<void> flush(const Namespace& space);

    // Flushes every namespace and tells the controller that the power is about to go.
    void shutdown();

private:
    enum class State : uint8_t {
        Running,
        NeedsReset, // A command timed out, and the controller may still run it on the buffer.
        ShutDown,
    };

    Result<void> allocate();
    bool wait_ready(bool wanted);
    Result<void> disable();
    Result<void> enable();
    Result<void> create_io_queues();
    Result<void> make_ready();
    Result<void> transfer(uint8_t opcode, const Namespace& space, uint64_t lba, size_t bytes);
    Result<void> failed(Status status);

    std::expected<base::Bytes, Status> identify(uint32_t what, uint32_t namespace_id);
    void find_namespace(uint32_t id);
    bool gather_host_memory(uint32_t preferred, uint32_t minimum);
    bool enable_host_memory();

    drivers::Window registers_;
    Capabilities capabilities_;
    uint64_t number_;
    std::string model_;
    std::vector<Namespace> namespaces_;
    size_t max_transfer_ = 0;
    State state_ = State::Running;

    Queue admin_;
    Queue io_;
    drivers::Dma buffer_;
    drivers::Dma prp_list_; // The addresses of the buffer's pages after the first.

    std::vector<drivers::Dma> host_memory_;
    drivers::Dma host_memory_list_;
    uint32_t host_memory_pages_ = 0;
};

// Has a controller write out its cache and stop. It touches only two registers, and so needs no lock.
void announce_shutdown(drivers::Window registers);

using SharedController = std::shared_ptr<sched::mutex::Mutex<Controller>>;

class NvmeDisk final : public BlockDevice {
public:
    NvmeDisk(SharedController controller, Namespace space);

    std::string name() const override { return name_; }
    uint64_t sectors() const override { return namespace_.blocks; }
    Result<void> read(uint64_t lba, std::span<uint8_t> buffer) override;
    Result<void> write(uint64_t lba, std::span<const uint8_t> bytes) override;
    Result<void> write_unflushed(uint64_t lba, std::span<const uint8_t> bytes) override;
    std::string model() const override { return model_; }
    bool removable() const override { return false; }
    uint64_t block_size() const override { return namespace_.block_size; }

private:
    SharedController controller_;
    Namespace namespace_;
    std::string name_;
    std::string model_;
    size_t max_transfer_;
};

} // namespace storage::nvme
