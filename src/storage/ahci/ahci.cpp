#include "storage/ahci/ahci.h"

#include <optional>

#include "base/format.h"
#include "drivers/wait.h"
#include "log/log.h"
#include "storage/ahci/registers.h"

namespace storage::ahci {
namespace {

using ata::Command;
using drivers::Dma;

constexpr uint64_t TIMEOUT_MS = 5000;
constexpr uint64_t LINK_RESET_MS = 2;
constexpr int MEMORY_LOOKS_PER_POLL = 50'000;
constexpr size_t BUFFER_BYTES = 64 * base::KIB;

// A command holds no more than this of a sector number; a larger one would wrap round to the start of the disk.
constexpr uint64_t ADDRESSABLE_SECTORS = uint64_t{1} << 48;

std::array<uint8_t, 3> low_three_bytes(uint64_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}

bool link_is_up(const drivers::Window& port) {
    return (port.read(PxSSTS) & DET_MASK) == DET_ESTABLISHED;
}

// Null when the port holds something other than a disk.
Result<std::shared_ptr<AhciDisk>> open_disk(drivers::Window registers, uint32_t capabilities, uint64_t index) {
    const auto signature_is_known = [&] { return registers.read(PxSIG) != NO_SIGNATURE; };
    if (signature_is_known() && registers.read(PxSIG) != SATA_DISK)
        return nullptr;

    // Firmware may start only the disk that it boots from. Another's signature comes in once its port receives.
    Port port = TRY(Port::create(registers));
    if (!drivers::wait_until(TIMEOUT_MS, signature_is_known) || registers.read(PxSIG) != SATA_DISK)
        return nullptr;

    ata::Identity identity = TRY(port.identify());
    if (capabilities & SUPPORTS_QUEUEING)
        port.queue(std::min(command_slots(capabilities), identity.queue_depth), identity.forced_unit_access);
    return std::make_shared<AhciDisk>(std::move(port), std::move(identity), index);
}

} // namespace

Result<Port> Port::create(drivers::Window registers) {
    auto memory = std::make_unique<Memory>();
    memory->command_list = TRY_OR(Dma::alloc(1), "out of memory");
    memory->command_tables = TRY_OR(Dma::alloc_bytes(MAX_QUEUE * COMMAND_TABLE_STRIDE), "out of memory");
    memory->buffer = TRY_OR(Dma::alloc_bytes(BUFFER_BYTES), "no contiguous DMA memory");

    Port port{registers, std::move(memory)};
    TRY(port.stop());
    TRY(port.start());
    return port;
}

Port::~Port() {
    // A port that will not stop keeps its memory for good.
    if (memory_ && !stop())
        (void)memory_.release();
}

Result<void> Port::wait_clear(Register<uint32_t> which, uint32_t mask) {
    if (!drivers::wait_until(TIMEOUT_MS, [&] { return !(registers_.read(which) & mask); }))
        return std::unexpected("AHCI timeout");
    return {};
}

Result<void> Port::stop() {
    registers_.clear(PxCMD, START);
    TRY(wait_clear(PxCMD, COMMAND_LIST_RUNNING));
    registers_.clear(PxCMD, FIS_RECEIVE_ENABLE);
    return wait_clear(PxCMD, FIS_RECEIVE_RUNNING);
}

Result<void> Port::start() {
    const uint64_t list = memory_->command_list.phys();
    registers_.write(PxCLB, list);
    registers_.write(PxCLBU, list >> 32);
    registers_.write(PxFB, list + RECEIVED_FIS_OFFSET);
    registers_.write(PxFBU, (list + RECEIVED_FIS_OFFSET) >> 32);

    registers_.write(PxSERR, ALL_BITS);
    registers_.write(PxIS, ALL_BITS);
    registers_.write(PxIE, memory_->signal.connected() ? COMPLETIONS | ERRORS : 0);

    TRY(wait_clear(PxCMD, COMMAND_LIST_RUNNING));
    registers_.set(PxCMD, FIS_RECEIVE_ENABLE);
    registers_.set(PxCMD, START);
    return {};
}

// Makes the disk drop whatever it is doing.
Result<void> Port::reset_link() {
    const uint32_t control = registers_.read(PxSCTL) & ~DET_MASK;
    registers_.write(PxSCTL, control | DET_RESET_LINK);
    drivers::delay_ms(LINK_RESET_MS);
    registers_.write(PxSCTL, control);
    if (!drivers::wait_until(TIMEOUT_MS, [&] { return link_is_up(registers_); }))
        return std::unexpected("AHCI timeout");

    // The disk's first status is taken in only once the errors of the reset are cleared.
    registers_.write(PxSERR, ALL_BITS);
    return wait_clear(PxTFD, ata::BSY | ata::DRQ);
}

// Until this succeeds, neither the buffer nor the command table is touched.
Result<void> Port::recover() {
    if (!needs_recovery_)
        return {};

    status_taken_ |= memory_->signal.take();
    const bool unfinished = (registers_.read(PxCI) || registers_.read(PxSACT)) &&
                            !((registers_.read(PxIS) | status_taken_) & TASK_FILE_ERROR);
    registers_.clear(PxCMD, START);
    if (!wait_clear(PxCMD, COMMAND_LIST_RUNNING) || unfinished || queue_stalled_ ||
        (registers_.read(PxTFD) & (ata::BSY | ata::DRQ)))
        TRY(reset_link());

    TRY(start());
    needs_recovery_ = false;
    queue_stalled_ = false;
    return {};
}

Result<void> Port::issue(Command command, uint64_t lba, uint16_t count) {
    TRY(prepare(0, command, lba, count, 0));
    return run(SLOT_0, false);
}

Result<void> Port::prepare(unsigned slot, Command command, uint64_t lba, uint16_t count, size_t offset, bool forced) {
    if (!fits(lba, count, ADDRESSABLE_SECTORS))
        return std::unexpected("AHCI device error");

    // A queued command carries its count where the others have their features, and its tag in place of the count.
    const bool queued = command == Command::WriteFpdmaQueued;
    CommandFis fis{.command = command,
                   .lba_low = low_three_bytes(lba),
                   .lba_high = low_three_bytes(lba >> 24),
                   .count = queued ? static_cast<uint16_t>(slot << 3) : count};
    if (queued) {
        fis.features = static_cast<uint8_t>(count);
        fis.features_high = static_cast<uint8_t>(count >> 8);
        if (forced)
            fis.device |= ata::FORCED_UNIT_ACCESS;
    }
    memory_->command_tables.at<CommandTable>(slot * COMMAND_TABLE_STRIDE) = {
        .fis = fis,
        .data = memory_->buffer.phys() + offset,
        .last_byte = static_cast<uint32_t>(std::max<uint16_t>(count, 1) * SECTOR_SIZE - 1),
    };
    const bool writes = command == Command::WriteDmaExt || queued;
    memory_->command_list.at<CommandHeader>(slot * sizeof(CommandHeader)) = {
        .flags = static_cast<uint16_t>(CommandHeader::FIS_LENGTH | (writes ? CommandHeader::WRITE : 0)),
        .region_count = count > 0,
        .bytes_transferred = 0,
        .table = memory_->command_tables.phys() + slot * COMMAND_TABLE_STRIDE,
    };
    return {};
}

// Issues the prepared commands of these slots at once, and waits for all of them.
Result<void> Port::run(uint32_t slots, bool queued) {
    needs_recovery_ = true;
    queue_stalled_ = queued;
    TRY(wait_clear(PxTFD, ata::BSY | ata::DRQ));
    registers_.write(PxIS, ALL_BITS);
    memory_->signal.take();
    status_taken_ = 0;
    answer_type(REGISTER_FIS_OFFSET) = 0;
    answer_type(DEVICE_BITS_FIS_OFFSET) = 0;
    if (queued)
        registers_.write(PxSACT, slots);
    registers_.write(PxCI, slots);
    TRY(wait_for_completion(slots, queued));
    needs_recovery_ = false;
    queue_stalled_ = false;
    return {};
}

// Becomes non-zero when the disk's answer of that kind has been stored.
volatile uint8_t& Port::answer_type(size_t offset) const {
    return memory_->command_list.at<uint8_t>(RECEIVED_FIS_OFFSET + offset);
}

Result<void> Port::wait_for_completion(uint32_t slots, bool queued) {
    const auto has_failed = [&] {
        status_taken_ |= memory_->signal.take();
        return (registers_.read(PxIS) | status_taken_) & TASK_FILE_ERROR;
    };
    // The slots not yet taken, and those taken and not yet done, as the registers last showed them.
    const auto under_way = [&] {
        return std::pair{registers_.read(PxCI) & slots, queued ? registers_.read(PxSACT) & slots : 0};
    };
    std::pair<uint32_t, uint32_t> left{slots, 0};
    if (memory_->signal.connected()) {
        // Each interrupt is one look at the registers; between them the processor is free. Right after the issue
        // only an answer is worth a look, one that the disk has stored or the handler has taken: reads hold up an
        // emulated controller.
        const auto answered = [&] {
            return answer_type(REGISTER_FIS_OFFSET) != 0 || answer_type(DEVICE_BITS_FIS_OFFSET) != 0;
        };
        bool first_look = true;
        const auto has_ended = [&] {
            status_taken_ |= memory_->signal.take();
            if (std::exchange(first_look, false) && !(status_taken_ & (COMPLETIONS | ERRORS)) && !answered())
                return false;
            if (status_taken_ & TASK_FILE_ERROR)
                return true;
            const auto [issued, active] = under_way();
            return (issued | active) == 0;
        };
        if (!memory_->signal.wait_until(TIMEOUT_MS, has_ended, answered))
            return std::unexpected("AHCI command timeout");
        return outcome();
    }

    const auto has_ended = [&] {
        // The registers decide, but reading them holds up an emulated controller; watching memory does not. An
        // answer may be stored before the registers show it, so while commands remain it is forgotten only once
        // they have changed, and they are read again after that, for an answer that came in between.
        volatile uint8_t& answer = answer_type(REGISTER_FIS_OFFSET);
        volatile uint8_t& bits = answer_type(DEVICE_BITS_FIS_OFFSET);
        for (int looks = 0; looks < MEMORY_LOOKS_PER_POLL && answer == 0 && bits == 0;)
            ++looks;
        if (const auto now = under_way(); now != left) {
            left = now;
            if ((left.first | left.second) != 0) {
                answer = 0;
                bits = 0;
                left = under_way();
            }
        }
        return (left.first | left.second) == 0 || has_failed();
    };
    if (!drivers::wait_until(TIMEOUT_MS, has_ended))
        return std::unexpected("AHCI command timeout");
    return outcome();
}

Result<void> Port::outcome() {
    status_taken_ |= memory_->signal.take();
    // The handler takes the port's status, and clears it there, once its interrupt is in use.
    const uint32_t status = memory_->signal.connected() ? status_taken_ : registers_.read(PxIS) | status_taken_;
    if (status & TASK_FILE_ERROR)
        return std::unexpected("AHCI task file error");
    if (registers_.read(PxTFD) & ata::ERR)
        return std::unexpected("AHCI device error");
    return {};
}


Result<ata::Identity> Port::identify() {
    TRY(issue(Command::IdentifyDevice, 0, 1));
    return ata::Identity::parse(memory_->buffer.bytes());
}

Result<void> Port::read(uint64_t lba, base::MutableBytes buffer) {
    TRY(recover());
    for (size_t done = 0; done < buffer.size(); done += BUFFER_BYTES) {
        const size_t length = std::min(buffer.size() - done, BUFFER_BYTES);
        TRY(issue(Command::ReadDmaExt, lba + done / SECTOR_SIZE, length / SECTOR_SIZE));
        base::copy(buffer.subspan(done), memory_->buffer.bytes().first(length));
    }
    return {};
}

Result<void> Port::write(uint64_t lba, base::Bytes bytes) {
    TRY(recover());
    for (size_t done = 0; done < bytes.size(); done += BUFFER_BYTES) {
        const size_t length = std::min(bytes.size() - done, BUFFER_BYTES);
        base::copy(memory_->buffer.bytes(), bytes.subspan(done, length));
        TRY(issue(Command::WriteDmaExt, lba + done / SECTOR_SIZE, length / SECTOR_SIZE));
    }
    return {};
}

// Pieces go in as many commands at once as the queue takes and the buffer holds; neighbours on the disk share one,
// since their bytes lie side by side in the buffer too. A durable write marks each command to bypass the disk's
// cache, which saves a command that empties it, where the disk says that it honours the mark; otherwise the cache is
// emptied at the end.
Result<void> Port::write_together(std::span<const Piece> pieces, bool durable) {
    TRY(recover());
    if (queue_depth_ == 1) {
        TRY(send_joined(pieces, [&](uint64_t lba, base::Bytes bytes) { return write(lba, bytes); }));
        return durable ? flush() : Result<void>{};
    }

    const bool marked = durable && forced_unit_access_;
    // The command being gathered, which ends where the buffer is filled up to.
    struct Gathered {
        uint64_t lba;
        uint16_t count;
        size_t offset;
    };
    std::optional<Gathered> gathered;
    unsigned slots = 0;
    size_t used = 0;
    const auto close = [&]() -> Result<void> {
        if (gathered)
            TRY(prepare(slots++, Command::WriteFpdmaQueued, gathered->lba, gathered->count, gathered->offset, marked));
        gathered.reset();
        return {};
    };
    const auto run_all = [&]() -> Result<void> {
        TRY(close());
        if (slots > 0)
            TRY(run((uint64_t{1} << slots) - 1, true));
        slots = 0;
        used = 0;
        return {};
    };

    for (const Piece& piece : pieces) {
        for (size_t done = 0; done < piece.bytes.size(); done += BUFFER_BYTES) {
            const size_t length = std::min(piece.bytes.size() - done, BUFFER_BYTES);
            const uint64_t lba = piece.lba + done / SECTOR_SIZE;
            if (used + length > BUFFER_BYTES)
                TRY(run_all());
            if (gathered && gathered->lba + gathered->count == lba) {
                gathered->count += length / SECTOR_SIZE;
            } else {
                TRY(close());
                if (slots == queue_depth_)
                    TRY(run_all());
                gathered = Gathered{lba, static_cast<uint16_t>(length / SECTOR_SIZE), used};
            }
            base::copy(memory_->buffer.bytes().subspan(used), piece.bytes.subspan(done, length));
            used += length;
        }
    }
    TRY(run_all());
    return durable && !marked ? flush() : Result<void>{};
}

Result<void> Port::flush() {
    return issue(Command::FlushCacheExt, 0, 0);
}

Result<void> AhciDisk::write(uint64_t lba, std::span<const uint8_t> bytes) {
    const auto port = port_.lock();
    TRY(port->write(lba, bytes));
    return port->flush();
}

Result<void> AhciDisk::write_durably(std::span<const Piece> pieces) {
    return port_.lock()->write_together(pieces, true);
}

std::string AhciDisk::name() const {
    return base::format("sata{}", index_);
}

std::vector<DeviceHandle> find_disks(drivers::Window controller, uint64_t first_index, Controller* found) {
    controller.set(GHC, AHCI_ENABLE);
    if (found)
        found->registers = controller;
    const uint32_t implemented = controller.read(PI);
    const uint32_t capabilities = controller.read(CAP);

    std::vector<DeviceHandle> disks;
    for (unsigned number = 0; number < MAX_PORTS; ++number) {
        const drivers::Window port = controller.from(port_offset(number));
        if (!(implemented >> number & 1) || !link_is_up(port))
            continue;

        const auto disk = open_disk(port, capabilities, first_index + disks.size());
        if (!disk) {
            log::serial("ahci: port {} failed: {}\n", number, disk.error());
        } else if (*disk && (*disk)->sectors() != 0) {
            if (found)
                found->signals[number] = &(*disk)->signal();
            disks.push_back(*disk);
        }
    }
    return disks;
}

void use_interrupts(const Controller& found) {
    for (unsigned number = 0; number < MAX_PORTS; ++number) {
        if (drivers::Signal* signal = found.signals[number]) {
            const drivers::Window port = found.registers.from(port_offset(number));
            signal->connect();
            port.write(PxIS, ALL_BITS);
            port.write(PxIE, COMPLETIONS | ERRORS);
        }
    }
    found.registers.write(IS, ALL_BITS);
    found.registers.set(GHC, INTERRUPT_ENABLE);
}

void take_interrupts(const Controller& controller) {
    const uint32_t pending = controller.registers.read(IS);
    for (unsigned number = 0; number < MAX_PORTS; ++number) {
        if (!(pending >> number & 1))
            continue;
        // A port's own status is cleared before the controller's, or the controller would ask again at once.
        const drivers::Window port = controller.registers.from(port_offset(number));
        const uint32_t status = port.read(PxIS);
        port.write(PxIS, status);
        if (drivers::Signal* signal = controller.signals[number])
            signal->raise(status);
    }
    controller.registers.write(IS, pending);
}

} // namespace storage::ahci
