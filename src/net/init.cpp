// The network's step of the boot: a check of the protocols, then the search for a card.
#include <algorithm>

#include "drivers/nic/probe.h"
#include "drivers/pci.h"
#include "log/log.h"
#include "net/attach.h"
#include "net/dhcp/message.h"
#include "net/dns/message.h"
#include "net/net.h"
#include "net/tcp/tcp.h"

namespace net {
namespace {

constexpr uint8_t NETWORK_CLASS = 0x02;
constexpr uint8_t OTHER_SUBCLASS = 0x80;

constexpr drivers::pci::Model WIRELESS_CARDS[] = {
    {0x8086, 0x2725, "Intel Wi-Fi 6E AX210"},        {0x8086, 0x272B, "Intel Wi-Fi 7 BE200"},
    {0x8086, 0x51F0, "Intel Wi-Fi 6E AX211 (CNVi)"}, {0x8086, 0x51F1, "Intel Wi-Fi 6E AX211 (CNVi)"},
    {0x8086, 0x54F0, "Intel Wi-Fi 6E AX211 (CNVi)"}, {0x8086, 0x7A70, "Intel Wi-Fi 6E AX211 (CNVi)"},
    {0x8086, 0x7AF0, "Intel Wi-Fi 6E AX211 (CNVi)"}, {0x14C3, 0x7961, "MediaTek MT7921 (Wi-Fi 6)"},
    {0x14C3, 0x0616, "MediaTek MT7922 (Wi-Fi 6E)"},  {0x14C3, 0x7922, "MediaTek MT7922 (Wi-Fi 6E)"},
    {0x10EC, 0xB852, "Realtek RTL8852BE (Wi-Fi 6)"}, {0x10EC, 0xC852, "Realtek RTL8852CE (Wi-Fi 6E)"},
    {0x10EC, 0xC822, "Realtek RTL8822CE"},
};

void log_wireless_cards() {
    for (const drivers::pci::Device& card : drivers::pci::find_all(NETWORK_CLASS, OTHER_SUBCLASS)) {
        log::serial("net: wireless {:04x}:{:04x} {} at {} (no driver yet)\n", card.vendor_id, card.device_id,
                    card.name_among(WIRELESS_CARDS).value_or("unknown"), card);
    }
}

} // namespace

constinit std::atomic<bool> STARTED;

kernel::initcall::Result init(kernel::initcall::Detail& detail) {
    TRY(kernel::initcall::self_test("net",
                                    wire::self_test() && dhcp::self_test() && dns::self_test() && tcp::self_test()));
    log_wireless_cards();

    auto nic = drivers::nic::probe();
    STARTED = true;

    // A USB adapter may have come first; then the card is refused, and the adapter is what there is to report.
    if (nic && !attach(std::move(nic)) && !PRESENT)
        return std::unexpected("could not start netd");

    if (const auto card = report())
        detail.write("{} {}", card->model, card->mac);
    else
        detail.write("no supported Ethernet controller (USB Ethernet is attached when plugged in)");
    return {};
}

} // namespace net
