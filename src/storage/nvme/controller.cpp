#include "storage/nvme/controller.h"

#include "base/format.h"
#include "base/text.h"
#include "base/utf8.h"
#include "drivers/wait.h"
#include "log/log.h"

namespace storage::nvme {
namespace {

using drivers::Dma;

constexpr size_t PAGE_SIZE = Dma::PAGE_SIZE;
constexpr unsigned BUFFER_PAGES_SHIFT = 5;
constexpr size_t BUFFER_PAGES = 1 << BUFFER_PAGES_SHIFT;

constexpr uint16_t ADMIN_QUEUE = 0;
constexpr uint16_t IO_QUEUE = 1;
constexpr uint32_t ADMIN_ENTRIES = 32;
constexpr uint32_t IO_ENTRIES = 64;
constexpr uint32_t MAX_NAMESPACES = 16;

constexpr uint32_t MAX_HOST_MEMORY_PAGES = 128 * base::MIB / PAGE_SIZE;
constexpr uint32_t HOST_MEMORY_CHUNK_PAGES = 2 * base::MIB / PAGE_SIZE;

constexpr uint64_t SHUTDOWN_TIMEOUT_MS = 2000;
constexpr std::string_view IO_ERROR = "NVMe I/O error";

// The controller's own text, shown in the log and by `disks`: its control characters are escaped, all but the padding.
std::string text(base::Bytes field) {
    return base::printable(base::trim(base::trim_end(base::utf8::checked(field).value_or(""), {" \0", 2})));
}

uint32_t low_half(uint64_t value) {
    return value;
}

uint32_t high_half(uint64_t value) {
    return value >> 32;
}

} // namespace

Controller::Controller(drivers::Window registers, uint64_t number)
    : registers_(registers), capabilities_(Capabilities::read(registers)), number_(number) {}

Result<void> Controller::allocate() {
    const auto make_queue = [&](uint16_t id, uint32_t entries) {
        return Queue::create(registers_, id, std::min(capabilities_.max_queue_entries(), entries),
                             capabilities_.doorbell_stride());
    };
    admin_ = TRY_OR(make_queue(ADMIN_QUEUE, ADMIN_ENTRIES), "out of memory");
    io_ = TRY_OR(make_queue(IO_QUEUE, IO_ENTRIES), "out of memory");
    buffer_ = TRY_OR(Dma::alloc(BUFFER_PAGES), "out of memory");
    prp_list_ = TRY_OR(Dma::alloc(1), "out of memory");

    for (uint64_t page = buffer_.phys(); uint64_t& entry : prp_list_.array<uint64_t>(BUFFER_PAGES - 1))
        entry = page += PAGE_SIZE;
    return {};
}

// A fatal error ends the wait for readiness. It does not end the wait for a reset, which is its cure.
bool Controller::wait_ready(bool wanted) {
    uint32_t status;
    const auto settled = [&] {
        status = r32(registers_, CSTS);
        return wanted ? status & (READY | FATAL) : !(status & READY);
    };
    return drivers::wait_until(capabilities_.ready_timeout_ms(), settled) && bool(status & READY) == wanted;
}

// Afterwards the controller runs no command and knows no queue.
Result<void> Controller::disable() {
    registers_.clear(CC, ENABLE);
    if (!wait_ready(false))
        return std::unexpected("controller did not disable");
    return {};
}

Result<void> Controller::enable() {
    admin_.reset();
    registers_.write(AQA, (admin_.size() - 1) << 16 | (admin_.size() - 1));
    w64(registers_, ASQ, admin_.submission_address());
    w64(registers_, ACQ, admin_.completion_address());
    registers_.write(INTMS, UINT32_MAX);

    registers_.write(CC, ENTRY_SIZES | ENABLE);
    if (!wait_ready(true))
        return std::unexpected("controller did not become ready");
    return {};
}

Result<void> Controller::create_io_queues() {
    io_.reset();
    const uint32_t size_and_id = (io_.size() - 1) << 16 | IO_QUEUE;
    if (!admin_.submit({.opcode = opcode::CREATE_COMPLETION_QUEUE,
                        .prp1 = io_.completion_address(),
                        .dwords = {size_and_id, QUEUE_CONTIGUOUS}}))
        return std::unexpected("create I/O completion queue failed");
    if (!admin_.submit({.opcode = opcode::CREATE_SUBMISSION_QUEUE,
                        .prp1 = io_.submission_address(),
                        .dwords = {size_and_id, IO_QUEUE << 16 | QUEUE_CONTIGUOUS}}))
        return std::unexpected("create I/O submission queue failed");
    return {};
}

// The answer lies in the data buffer until the next command.
std::expected<base::Bytes, Status> Controller::identify(uint32_t what, uint32_t namespace_id) {
    const base::MutableBytes page = buffer_.bytes().first(PAGE_SIZE);
    std::ranges::fill(page, 0);
    const auto outcome = admin_.submit(
        {.opcode = opcode::IDENTIFY, .namespace_id = namespace_id, .prp1 = buffer_.phys(), .dwords = {what}});
    if (outcome == std::unexpected(TIMED_OUT))
        state_ = State::NeedsReset;
    TRY(outcome);
    return page;
}

Result<void> Controller::start(bool offer_host_memory) {
    using namespace controller_data;
    if (!capabilities_.has_nvm_commands())
        return std::unexpected("NVM command set not supported");
    if (!capabilities_.has_4k_pages())
        return std::unexpected("4 KiB pages not supported");

    TRY(disable());
    TRY(allocate());
    TRY(enable());

    const base::Bytes data = TRY_OR(identify(IDENTIFY_CONTROLLER, 0), "identify controller failed");
    const uint32_t namespace_count = std::min(NN.get(data), MAX_NAMESPACES);
    const unsigned pages_shift = MDTS.get(data) == 0 ? BUFFER_PAGES_SHIFT : MDTS.get(data);
    model_ = text(data.subspan(MODEL_OFFSET, MODEL_SIZE));
    max_transfer_ = PAGE_SIZE << std::min(pages_shift, BUFFER_PAGES_SHIFT);

    const bool has_host_memory = offer_host_memory && HMPRE.get(data) != 0 &&
                                 gather_host_memory(HMPRE.get(data), HMMIN.get(data)) && enable_host_memory();
    TRY(create_io_queues());

    const uint32_t version = r32(registers_, VS);
    log::serial("nvme: {} '{}' serial '{}' NVMe {}.{}, {} namespace(s), max transfer {} KiB\n", number_, model_,
                text(data.subspan(SERIAL_OFFSET, SERIAL_SIZE)), base::bits(version, 16, 16), base::bits(version, 8, 8),
                namespace_count, max_transfer_ / base::KIB);
    if (has_host_memory)
        log::serial("nvme: {} host memory buffer {} MiB\n", number_, host_memory_pages_ * PAGE_SIZE / base::MIB);

    for (uint32_t id = 1; id <= namespace_count && make_ready(); ++id)
        find_namespace(id);
    return {};
}

void Controller::find_namespace(uint32_t id) {
    using namespace namespace_data;
    const auto data = identify(IDENTIFY_NAMESPACE, id);
    if (!data || NSZE.get(*data) == 0)
        return;

    const uint32_t format = lba_format(base::bits(FLBAS.get(*data), 0, 4)).get(*data);
    const uint32_t metadata_size = base::bits(format, 0, 16);
    const uint32_t shift = base::bits(format, 16, 8);
    const uint64_t block_size = shift < 32 ? uint64_t{1} << shift : 0;
    if (metadata_size != 0 || block_size < SECTOR_SIZE || block_size > PAGE_SIZE)
        log::serial("nvme: namespace {} format {}+{} bytes (unsupported)\n", id, block_size, metadata_size);
    else
        namespaces_.push_back({id, NSZE.get(*data), block_size});
}

// Sizes are in pages. Answers whether there is enough to offer.
bool Controller::gather_host_memory(uint32_t preferred, uint32_t minimum) {
    auto list = minimum <= MAX_HOST_MEMORY_PAGES ? Dma::alloc(1) : std::nullopt;
    if (!list)
        return false;

    const uint32_t wanted = std::clamp(preferred, minimum, MAX_HOST_MEMORY_PAGES);
    std::vector<Dma> chunks;
    uint32_t obtained = 0;
    while (obtained < wanted) {
        const uint32_t pages = std::min(wanted - obtained, HOST_MEMORY_CHUNK_PAGES);
        auto chunk = Dma::alloc(pages);
        if (!chunk)
            break;

        list->at<HostMemoryDescriptor>(chunks.size() * sizeof(HostMemoryDescriptor)) = {chunk->phys(), pages};
        chunks.push_back(std::move(*chunk));
        obtained += pages;
    }
    if (obtained == 0 || obtained < minimum) {
        log::serial("nvme: host memory buffer: only {} of {} pages available\n", obtained, wanted);
        return false;
    }

    host_memory_ = std::move(chunks);
    host_memory_list_ = std::move(*list);
    host_memory_pages_ = obtained;
    return true;
}

bool Controller::enable_host_memory() {
    const uint64_t list = host_memory_list_.phys();
    const auto outcome = admin_.submit({.opcode = opcode::SET_FEATURES,
                                        .dwords = {FEATURE_HOST_MEMORY, HOST_MEMORY_ENABLE, host_memory_pages_,
                                                   low_half(list), high_half(list), low_half(host_memory_.size())}});
    if (!outcome)
        log::serial("nvme: host memory buffer rejected (status {:#x})\n", outcome.error());
    return outcome.has_value();
}

// Until this succeeds, the buffer is not touched.
Result<void> Controller::make_ready() {
    if (state_ == State::NeedsReset && disable() && enable()) {
        if (!host_memory_.empty())
            enable_host_memory();
        if (create_io_queues())
            state_ = State::Running;
    }
    if (state_ != State::Running)
        return std::unexpected(IO_ERROR);
    return {};
}

Result<void> Controller::transfer(uint8_t opcode, const Namespace& space, uint64_t lba, size_t bytes) {
    const size_t pages = base::div_ceil(bytes, PAGE_SIZE);
    const auto outcome = io_.submit({
        .opcode = opcode,
        .namespace_id = space.id,
        .prp1 = buffer_.phys(),
        .prp2 = pages > 2    ? prp_list_.phys()
                : pages == 2 ? buffer_.phys() + PAGE_SIZE
                             : 0,
        .dwords = {low_half(lba), high_half(lba), low_half(bytes / space.block_size - 1)},
    });
    if (outcome)
        return {};

    log::serial("nvme: {} lba {} failed, status {:#x}\n", opcode == opcode::READ ? "read" : "write", lba,
                outcome.error());
    return failed(outcome.error());
}

// A command that timed out may still be carried out, on whatever the buffer holds by then.
Result<void> Controller::failed(Status status) {
    if (status == TIMED_OUT)
        state_ = State::NeedsReset;
    return std::unexpected(IO_ERROR);
}

Result<void> Controller::flush(const Namespace& space) {
    TRY(make_ready());
    const auto outcome = io_.submit({.opcode = opcode::FLUSH, .namespace_id = space.id});
    if (outcome)
        return {};

    log::serial("nvme: flush failed, status {:#x}\n", outcome.error());
    return failed(outcome.error());
}

Result<void> Controller::read(const Namespace& space, uint64_t lba, base::MutableBytes buffer) {
    TRY(make_ready());
    TRY(transfer(opcode::READ, space, lba, buffer.size()));
    base::copy(buffer, buffer_.bytes().first(buffer.size()));
    return {};
}

Result<void> Controller::write(const Namespace& space, uint64_t lba, base::Bytes bytes) {
    TRY(make_ready());
    base::copy(buffer_.bytes(), bytes);
    return transfer(opcode::WRITE, space, lba, bytes.size());
}

void Controller::shutdown() {
    if (make_ready()) {
        for (const Namespace& space : namespaces_)
            (void)io_.submit({.opcode = opcode::FLUSH, .namespace_id = space.id});
    }

    state_ = State::ShutDown;
    announce_shutdown(registers_);
}

void announce_shutdown(drivers::Window registers) {
    registers.write(CC, (r32(registers, CC) & ~SHUTDOWN_MASK) | SHUTDOWN_NORMAL);
    (void)drivers::wait_until(SHUTDOWN_TIMEOUT_MS,
                              [&] { return (r32(registers, CSTS) & SHUTDOWN_STATUS_MASK) == SHUTDOWN_COMPLETE; });
}

NvmeDisk::NvmeDisk(SharedController shared, Namespace space) : controller_(std::move(shared)), namespace_(space) {
    const auto controller = controller_->lock();
    name_ = base::format("nvme{}n{}", controller->number(), space.id);
    model_ = controller->model();
    max_transfer_ = controller->max_transfer();
}

Result<void> NvmeDisk::read(uint64_t lba, std::span<uint8_t> buffer) {
    for (size_t done = 0; done < buffer.size(); done += max_transfer_) {
        const auto chunk = buffer.subspan(done, std::min(buffer.size() - done, max_transfer_));
        TRY(controller_->lock()->read(namespace_, lba + done / block_size(), chunk));
    }
    return {};
}

// On the media when it returns, as every disk's `write` is: the controller may keep writes in a cache of its own.
Result<void> NvmeDisk::write(uint64_t lba, std::span<const uint8_t> bytes) {
    TRY(write_unflushed(lba, bytes));
    return controller_->lock()->flush(namespace_);
}

Result<void> NvmeDisk::write_unflushed(uint64_t lba, std::span<const uint8_t> bytes) {
    for (size_t done = 0; done < bytes.size(); done += max_transfer_) {
        const auto chunk = bytes.subspan(done, std::min(bytes.size() - done, max_transfer_));
        TRY(controller_->lock()->write(namespace_, lba + done / block_size(), chunk));
    }
    return {};
}

} // namespace storage::nvme
