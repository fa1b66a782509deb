#include "drivers/rtl8169/chip.h"

#include "base/bytes.h"
#include "drivers/wait.h"
#include "log/log.h"

namespace drivers::rtl8169 {
namespace {

using net::wire::Mac;

constexpr uint64_t PORT_TIMEOUT_MS = 20;
constexpr uint64_t LOCAL_MAC_PREFIX = 0xBA02; // 02:ba

bool is_usable(Mac mac) {
    return !mac.is_multicast() && mac != Mac{};
}

} // namespace

Mac Chip::read_mac(net::Random random) const {
    Mac in_filter;
    for (size_t index = 0; index < in_filter.bytes.size(); ++index)
        in_filter.bytes[index] = regs_.read(IDR.at(index));

    Mac mac = in_filter;
    if (evl_up()) {
        const uint64_t low = eri_read(ERI_MAC);
        if (const Mac kept = Mac::from_register(low | uint64_t{eri_read(ERI_MAC + 4)} << 32); is_usable(kept))
            mac = kept;
    }
    if (!is_usable(mac)) {
        log::serial("rtl8169: no valid MAC in IDR/ERI, using a random local one\n");
        mac = Mac::from_register(LOCAL_MAC_PREFIX | uint64_t{random()} << 16);
    }

    if (mac != in_filter) {
        regs_.write(CR9346, CONFIG_UNLOCKED);
        regs_.write(IDR_WORDS.at(1), base::load_le<uint16_t>(mac.bytes, 4));
        regs_.write(IDR_WORDS.at(0), base::load_le<uint32_t>(mac.bytes, 0));
        regs_.write(CR9346, CONFIG_LOCKED);
    }
    return mac;
}

void Chip::power_up() const {
    const Register<uint32_t> port = modern() ? GPHY_OCP : PHYAR;
    const uint32_t control_register = modern() ? OCP_PHY_CONTROL : 0;
    if (modern())
        regs_.set(PMCH, PLL_POWER);

    regs_.write(port, control_register);
    if (!wait_flag(port, true))
        return log::serial("rtl8169: PHY read timed out\n");

    regs_.write(port, FLAG | control_register | (regs_.read(port) & PHY_KEPT_BITS) | PHY_NEGOTIATE);
    if (!wait_flag(port, false))
        log::serial("rtl8169: PHY write timed out\n");
}

// The extended registers are not publicly documented; these are the values that the chip needs.
void Chip::start_8168g() const {
    eri_write(0xC8, ERI_FOUR_BYTES, 0x0008'0002);
    eri_write(0xE8, ERI_FOUR_BYTES, 0x0010'0006);
    eri_modify(0xDC, 1, 0);
    eri_modify(0xDC, 0, 1);

    if (is_8168h()) {
        eri_modify(0xDC, 0, 0x1C);
        eri_write(0x5F0, ERI_TWO_BYTES, 0x4F87);
    } else {
        eri_write(0x2F8, ERI_TWO_BYTES, 0x1D8F);
    }

    regs_.clear(MISC, RECEIVE_GATED);
    eri_write(0xC0, ERI_TWO_BYTES, 0);
    eri_write(0xB8, ERI_TWO_BYTES, 0);
    if (is_8168h()) {
        regs_.clear(DLLPR, 0xC0);
        regs_.clear(MISC_1, 0x40);
    }

    eri_modify(0x1B0, 0x1000, 0);
    regs_.clear(CONFIG5, LINK_POWER_SAVING);
    regs_.clear(CONFIG2, CLOCK_REQUEST);
}

bool Chip::wait_flag(Register<uint32_t> port, bool want_set) const {
    return wait_until(PORT_TIMEOUT_MS, [&] { return bool(regs_.read(port) & FLAG) == want_set; });
}

uint32_t Chip::eri_read(uint32_t address) const {
    regs_.write(ERIAR, address | ERI_FOUR_BYTES);
    return wait_flag(ERIAR, true) ? regs_.read(ERIDR) : UINT32_MAX;
}

void Chip::eri_write(uint32_t address, uint32_t byte_mask, uint32_t value) const {
    regs_.write(ERIDR, value);
    regs_.write(ERIAR, address | byte_mask | FLAG);
    if (!wait_flag(ERIAR, false))
        log::serial("rtl8169: ERI write {:#x} timed out\n", address);
}

void Chip::eri_modify(uint32_t address, uint32_t clear, uint32_t set) const {
    eri_write(address, ERI_FOUR_BYTES, (eri_read(address) & ~clear) | set);
}

} // namespace drivers::rtl8169
