#include "drivers/usb/bulk_only.h"

#include "base/field.h"

namespace drivers::usb::msc {
namespace {

constexpr uint8_t SUBCLASS_SCSI = 0x06;
constexpr uint8_t PROTOCOL_BULK_ONLY = 0x50;
constexpr uint8_t MASS_STORAGE_RESET = 0xFF;

constexpr uint64_t STAGE_TIMEOUT_MS = 10'000;

constexpr size_t WRAPPER_OFFSET = host::MAX_BULK_LENGTH;
constexpr size_t BOUNCE_LENGTH = WRAPPER_OFFSET + Dma::PAGE_SIZE;

// Both wrappers.
constexpr base::Field<uint32_t> SIGNATURE{0};
constexpr base::Field<uint32_t> TAG{4};

// The command wrapper. Its logical unit is always 0.
constexpr size_t COMMAND_LENGTH = 31;
constexpr uint32_t COMMAND_SIGNATURE = 0x43425355; // "USBC"
constexpr base::Field<uint32_t> DATA_LENGTH{8};
constexpr base::Field<uint8_t> FLAGS{12};
constexpr base::Field<uint8_t> BLOCK_LENGTH{14};
constexpr size_t BLOCK_OFFSET = 15;

// The status wrapper.
constexpr size_t STATUS_LENGTH = 13;
constexpr uint32_t STATUS_SIGNATURE = 0x53425355; // "USBS"
constexpr base::Field<uint8_t> STATUS{12};
constexpr uint8_t PASSED = 0;
constexpr uint8_t PHASE_ERROR = 2;

size_t length_of(Data data) {
    return std::visit([](auto bytes) { return bytes.size(); }, data);
}

bool stalled(const Transfer& transfer) {
    return !transfer && transfer.error() == TransferError::Stalled;
}

} // namespace

std::optional<BulkOnly> BulkOnly::open(const Offer& offer) {
    const InterfaceInfo& interface = offer.interface;
    if (interface.subclass != SUBCLASS_SCSI || interface.protocol != PROTOCOL_BULK_ONLY)
        return std::nullopt;

    const EndpointInfo in = TRY(interface.endpoint(TransferType::Bulk, Direction::In));
    const EndpointInfo out = TRY(interface.endpoint(TransferType::Bulk, Direction::Out));
    if (!offer.device.slot->configure_endpoints(std::array{in, out}))
        return std::nullopt;

    BulkOnly transport;
    transport.slot_ = offer.device.slot;
    transport.interface_ = interface.number;
    transport.ep_in_ = in.address;
    transport.ep_out_ = out.address;

    std::tie(transport.dma_, transport.bounce_phys_) = TRY(Dma::alloc_aligned(BOUNCE_LENGTH, host::MAX_BULK_LENGTH));
    transport.bounce_ = transport.dma_.bytes().subspan(transport.bounce_phys_ - transport.dma_.phys(), BOUNCE_LENGTH);
    return transport;
}

std::optional<Outcome> BulkOnly::command(base::Bytes command_block, Data data) {
    const auto outcome = exchange(command_block, data);
    if (!outcome)
        reset_recovery();
    return outcome;
}

std::optional<Outcome> BulkOnly::exchange(base::Bytes command_block, Data data) {
    if (!send_wrapper(command_block, data))
        return std::nullopt;

    // A stall is how a device cuts the data short; its status then says why.
    const Transfer moved = move_data(data);
    if (!moved && !stalled(moved))
        return std::nullopt;

    const uint8_t status = TRY(read_status());
    if (status == PHASE_ERROR)
        return std::nullopt;
    return Outcome{.passed = status == PASSED, .complete = moved == length_of(data)};
}

bool BulkOnly::send_wrapper(base::Bytes command_block, Data data) {
    const bool reads = std::holds_alternative<base::MutableBytes>(data) && length_of(data) > 0;

    const base::MutableBytes wrapper = bounce_.subspan(WRAPPER_OFFSET, COMMAND_LENGTH);
    std::ranges::fill(wrapper, 0);
    SIGNATURE.set(wrapper, COMMAND_SIGNATURE);
    TAG.set(wrapper, ++tag_);
    DATA_LENGTH.set(wrapper, length_of(data));
    FLAGS.set(wrapper, reads ? DIRECTION_IN : 0);
    BLOCK_LENGTH.set(wrapper, command_block.size());
    base::copy(wrapper.subspan(BLOCK_OFFSET), command_block);

    return transfer(ep_out_, WRAPPER_OFFSET, COMMAND_LENGTH).has_value();
}

Transfer BulkOnly::move_data(Data data) {
    if (length_of(data) == 0)
        return 0;

    if (const auto* outgoing = std::get_if<base::Bytes>(&data)) {
        base::copy(bounce_, *outgoing);
        return transfer(ep_out_, 0, outgoing->size());
    }

    const size_t received = TRY(transfer(ep_in_, 0, length_of(data)));
    base::copy(std::get<base::MutableBytes>(data), bounce_.first(received));
    return received;
}

std::optional<uint8_t> BulkOnly::read_status() {
    Transfer received = transfer(ep_in_, WRAPPER_OFFSET, STATUS_LENGTH);
    if (stalled(received))
        received = transfer(ep_in_, WRAPPER_OFFSET, STATUS_LENGTH);

    const base::Bytes wrapper = bounce_.subspan(WRAPPER_OFFSET, STATUS_LENGTH);
    if (received != STATUS_LENGTH || SIGNATURE.get(wrapper) != STATUS_SIGNATURE || TAG.get(wrapper) != tag_)
        return std::nullopt;
    return STATUS.get(wrapper);
}

void BulkOnly::reset_recovery() {
    slot_->control_out({CLASS_REQUEST | TO_INTERFACE, MASS_STORAGE_RESET, 0, interface_});
    clear_halt(ep_in_);
    clear_halt(ep_out_);
}

Transfer BulkOnly::transfer(uint8_t endpoint, size_t offset, size_t length) {
    const Transfer moved = slot_->bulk(endpoint, {bounce_phys_ + offset, length}, STAGE_TIMEOUT_MS);
    if (stalled(moved))
        clear_halt(endpoint);
    return moved;
}

void BulkOnly::clear_halt(uint8_t endpoint) {
    slot_->reset_endpoint(endpoint);
    slot_->control_out({TO_ENDPOINT, CLEAR_FEATURE, ENDPOINT_HALT, endpoint});
}

} // namespace drivers::usb::msc
