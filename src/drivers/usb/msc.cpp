#include "drivers/usb/msc.h"

#include "base/text.h"
#include "base/utf8.h"
#include "drivers/usb/bulk_only.h"
#include "log/log.h"
#include "storage/registry.h"

namespace drivers::usb::msc {
namespace {

constexpr uint8_t INQUIRY_LENGTH = 36;
constexpr uint8_t SENSE_LENGTH = 18;
constexpr uint8_t CAPACITY_10_LENGTH = 8;
constexpr uint8_t CAPACITY_16_LENGTH = 32;

// Whole command blocks.
constexpr std::array<uint8_t, 6> TEST_UNIT_READY{0x00};
constexpr std::array<uint8_t, 6> REQUEST_SENSE{0x03, 0, 0, 0, SENSE_LENGTH};
constexpr std::array<uint8_t, 6> INQUIRY{0x12, 0, 0, 0, INQUIRY_LENGTH};
constexpr std::array<uint8_t, 10> READ_CAPACITY_10{0x25};
constexpr std::array<uint8_t, 16> READ_CAPACITY_16{0x9E, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, CAPACITY_16_LENGTH};

// The opcodes of a command's 10-byte and 16-byte forms.
struct Operation {
    uint8_t short_form;
    uint8_t long_form;
};

constexpr Operation READ{0x28, 0x88};
constexpr Operation WRITE{0x2A, 0x8A};

constexpr int READY_TRIES = 10;
constexpr uint64_t READY_INTERVAL_MS = 100;
constexpr int IO_TRIES = 3;
constexpr uint32_t SMALLEST_BLOCK = 512;
constexpr uint32_t LARGEST_BLOCK = 4096;

struct Capacity {
    uint64_t last_block;
    uint32_t block_size;
};

bool passed(std::optional<Outcome> outcome) {
    return outcome && outcome->passed;
}

// Many devices accept nothing else after a failure until they have been asked why.
void request_sense(BulkOnly& transport) {
    std::array<uint8_t, SENSE_LENGTH> sense{};
    transport.command(REQUEST_SENSE, base::MutableBytes{sense});
}

// The vendor and the product; empty when the device does not tell.
std::string read_model(BulkOnly& transport) {
    std::array<uint8_t, INQUIRY_LENGTH> reply{};
    if (!transport.command(INQUIRY, base::MutableBytes{reply}))
        return {};

    const auto text_at = [&](size_t offset, size_t length) {
        return base::trim(base::utf8::checked(std::span{reply}.subspan(offset, length)).value_or(""));
    };
    return base::printable(base::trim(base::format("{} {}", text_at(8, 8), text_at(16, 16))));
}

bool becomes_ready(BulkOnly& transport) {
    for (int tried = 0; tried < READY_TRIES && !transport.gone(); ++tried) {
        if (passed(transport.command(TEST_UNIT_READY)))
            return true;
        request_sense(transport);
        host::pause_ms(READY_INTERVAL_MS);
    }
    return false;
}

std::optional<Capacity> read_capacity(BulkOnly& transport) {
    std::array<uint8_t, CAPACITY_16_LENGTH> reply{};
    if (!passed(transport.command(READ_CAPACITY_10, base::MutableBytes{reply}.first(CAPACITY_10_LENGTH))))
        return std::nullopt;

    const Capacity capacity{base::load_be<uint32_t>(reply, 0), base::load_be<uint32_t>(reply, 4)};
    if (capacity.last_block == UINT32_MAX && passed(transport.command(READ_CAPACITY_16, base::MutableBytes{reply})))
        return Capacity{base::load_be<uint64_t>(reply, 0), base::load_be<uint32_t>(reply, 8)};
    return capacity;
}

std::vector<uint8_t> cdb_rw(Operation operation, uint64_t lba, uint32_t count) {
    base::Writer block;
    if (base::saturating_add(lba, count) <= UINT32_MAX)
        block.u8(operation.short_form).u8(0).be<uint32_t>(lba).u8(0).be<uint16_t>(count).u8(0);
    else
        block.u8(operation.long_form).u8(0).be<uint64_t>(lba).be<uint32_t>(count).zeros(2);
    return block.finish();
}

class UsbDisk final : public storage::BlockDevice {
public:
    UsbDisk(BulkOnly transport, size_t index, std::string model, Capacity capacity)
        : io_(std::move(transport)), index_(index), model_(std::move(model)), capacity_(capacity) {}

    std::string name() const override { return base::format("usb{}", index_); }
    uint64_t sectors() const override { return base::saturating_add(capacity_.last_block, 1); }
    std::string model() const override { return model_; }
    bool removable() const override { return true; }
    uint64_t block_size() const override { return capacity_.block_size; }

    base::Result<> read(uint64_t lba, base::MutableBytes buffer) override { return in_chunks(READ, lba, buffer); }
    base::Result<> write(uint64_t lba, base::Bytes bytes) override { return in_chunks(WRITE, lba, bytes); }

private:
    template <class Byte>
    base::Result<> in_chunks(Operation operation, uint64_t lba, std::span<Byte> bytes) {
        while (!bytes.empty()) {
            const std::span<Byte> chunk = bytes.first(std::min(bytes.size(), host::MAX_BULK_LENGTH));
            const uint32_t count = chunk.size() / capacity_.block_size;
            TRY(retry(cdb_rw(operation, lba, count), chunk));
            lba += count;
            bytes = bytes.subspan(chunk.size());
        }
        return {};
    }

    base::Result<> retry(base::Bytes command_block, Data data) {
        const auto transport = io_.lock();
        for (int tried = 0; tried < IO_TRIES && !transport->gone(); ++tried) {
            if (tried > 0)
                request_sense(*transport);
            if (const auto outcome = transport->command(command_block, data); passed(outcome) && outcome->complete)
                return {};
        }
        return std::unexpected("USB disk I/O error");
    }

    sched::mutex::Mutex<BulkOnly> io_;
    const size_t index_;
    const std::string model_;
    const Capacity capacity_;
};

struct Registered {
    host::SlotHandle slot;
    storage::DeviceHandle disk;
};

constinit sync::SpinLock<std::vector<Registered>> DISKS;
constinit std::atomic<size_t> NEXT_INDEX{0};

storage::DeviceHandle take_disk_of(const UsbDevice& device) {
    const auto disks = DISKS.lock();
    const auto found = std::ranges::find(*disks, device.slot, &Registered::slot);
    if (found == disks->end())
        return nullptr;

    storage::DeviceHandle disk = std::move(found->disk);
    disks->erase(found);
    return disk;
}

} // namespace

Binding attach(const Offer& offer) {
    const UsbDevice& device = offer.device;
    BulkOnly transport = TRY(BulkOnly::open(offer));
    const std::string model = read_model(transport);

    const auto capacity = becomes_ready(transport) ? read_capacity(transport) : std::nullopt;
    if (!capacity) {
        log::serial("usb: mass storage '{}' has no medium\n", device.name);
        return std::nullopt;
    }
    const uint32_t block_size = capacity->block_size;
    if (!std::has_single_bit(block_size) || block_size < SMALLEST_BLOCK || block_size > LARGEST_BLOCK) {
        log::serial("usb: '{}' uses {}-byte blocks (unsupported)\n", device.name, block_size);
        return std::nullopt;
    }

    const auto disk =
        std::make_shared<UsbDisk>(std::move(transport), NEXT_INDEX++, model.empty() ? device.name : model, *capacity);
    DISKS.lock()->push_back({device.slot, disk});
    storage::add_disk(disk);
    return "mass storage";
}

void detach(const UsbDevice& device) {
    while (const storage::DeviceHandle disk = take_disk_of(device))
        storage::remove_disk(disk->name());
}

} // namespace drivers::usb::msc
