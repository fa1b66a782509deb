#include "storage/ata/protocol.h"

#include "base/field.h"
#include "base/text.h"
#include "base/utf8.h"

namespace storage::ata {
namespace {

constexpr size_t WORD = sizeof(uint16_t);
constexpr size_t MODEL_OFFSET = 27 * WORD;
constexpr size_t MODEL_SIZE = 20 * WORD;
constexpr base::Field<uint32_t> SECTORS_28{60 * WORD};
constexpr base::Field<uint16_t> QUEUE_DEPTH{75 * WORD}; // less one, in its low five bits
constexpr base::Field<uint16_t> SATA_CAPABILITIES{76 * WORD};
constexpr uint16_t SUPPORTS_QUEUEING = 1 << 8;
constexpr base::Field<uint16_t> COMMAND_SETS{83 * WORD};
constexpr base::Field<uint16_t> MORE_COMMAND_SETS{84 * WORD}; // meaningful when its top two bits are 01
constexpr uint16_t VALIDITY_MASK = 0xC000;
constexpr uint16_t VALID = 0x4000;
constexpr uint16_t SUPPORTS_FORCED_UNIT_ACCESS = 1 << 6;
constexpr base::Field<uint64_t> SECTORS_48{100 * WORD};
constexpr uint16_t SUPPORTS_LBA48 = 1 << 10;

} // namespace

Identity Identity::parse(base::Bytes data) {
    // Each word holds its two characters high byte first.
    std::string model;
    for (size_t index = 0; index < MODEL_SIZE; ++index)
        base::utf8::append(model, data[MODEL_OFFSET + (index ^ 1)]);

    const bool lba48 = COMMAND_SETS.get(data) & SUPPORTS_LBA48;
    // The disk's own text, shown in the log and by `disks`: its control characters are escaped, all but the padding.
    const std::string_view padded = base::trim_end(model, {" \0", 2});
    // A word of all ones is a disk that does not answer it.
    const uint16_t capabilities = SATA_CAPABILITIES.get(data);
    const bool queues = capabilities != 0xFFFF && (capabilities & SUPPORTS_QUEUEING);
    const uint16_t more = MORE_COMMAND_SETS.get(data);
    return {base::printable(base::trim(padded)), lba48 ? SECTORS_48.get(data) : SECTORS_28.get(data), lba48,
            queues ? (QUEUE_DEPTH.get(data) & 0x1F) + 1u : 1u,
            (more & VALIDITY_MASK) == VALID && (more & SUPPORTS_FORCED_UNIT_ACCESS)};
}

} // namespace storage::ata
