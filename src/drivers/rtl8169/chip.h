// What differs between the generations of the RTL8169 family: where the address is kept, how the PHY is reached, and
// what must be set before the start. A step that times out is logged and left.
#pragma once

#include "drivers/rtl8169/registers.h"
#include "net/address.h"
#include "net/sources.h"

namespace drivers::rtl8169 {

class Chip {
public:
    explicit Chip(Window regs) : regs_(regs), revision_(regs.read(TX_CONFIG)) {}

    uint32_t xid() const { return revision_ >> 20 & 0xFCF; }

    // The 8168G and later.
    bool modern() const { return revision_ >= 0x4C00'0000; }

    // The 8168E-VL and later.
    bool evl_up() const {
        return modern() || (xid() & 0x7C8) == 0x2C8 || (xid() & 0x7CE) == 0x480 || (xid() & 0x7C8) == 0x488;
    }

    // The chip's address, which is made up if it has none. The chip filters by it afterwards.
    net::wire::Mac read_mac(net::Random random) const;

    // Wakes the PHY and has it negotiate the link anew.
    void power_up() const;

    // For modern chips, while the configuration is unlocked.
    void start_8168g() const;

private:
    bool is_8168h() const { return (revision_ & 0x7CE0'0000) == 0x5400'0000; }

    bool wait_flag(Register<uint32_t> port, bool want_set) const;
    uint32_t eri_read(uint32_t address) const;
    void eri_write(uint32_t address, uint32_t byte_mask, uint32_t value) const;
    void eri_modify(uint32_t address, uint32_t clear, uint32_t set) const;

    Window regs_;
    uint32_t revision_;
};

} // namespace drivers::rtl8169
