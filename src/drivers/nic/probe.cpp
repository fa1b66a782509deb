#include "drivers/nic/probe.h"

#include "drivers/e1000/e1000.h"
#include "drivers/rtl8169/rtl8169.h"
#include "drivers/virtio_net/virtio_net.h"
#include "net/attach.h"
#include "sync/spin_lock.h"

namespace drivers::nic {
namespace {

constinit sync::SpinLock<std::vector<std::unique_ptr<Nic>>> REGISTERED;

std::unique_ptr<Nic> take_last_registered() {
    const auto registered = REGISTERED.lock();
    if (registered->empty())
        return nullptr;

    auto nic = std::move(registered->back());
    registered->pop_back();
    return nic;
}

} // namespace

std::unique_ptr<Nic> probe() {
    for (const auto source : {e1000::probe, virtio_net::probe, rtl8169::probe, take_last_registered}) {
        if (auto nic = source())
            return nic;
    }
    return nullptr;
}

bool register_(std::unique_ptr<Nic> nic) {
    if (net::STARTED)
        return net::attach(std::move(nic));

    REGISTERED.lock()->push_back(std::move(nic));
    return true;
}

} // namespace drivers::nic
