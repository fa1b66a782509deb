#include "drivers/usb/device.h"

namespace drivers::usb {

constinit sync::SpinLock<std::vector<Attached>> DEVICES;

std::vector<Attached> devices() {
    return *DEVICES.lock();
}

std::optional<std::string> UsbDevice::string(uint8_t index) const {
    constexpr uint16_t US_ENGLISH = 0x0409;
    if (index == 0)
        return std::nullopt;

    std::array<uint8_t, 255> reply{};
    const Transfer received = slot->control(get_descriptor(TO_DEVICE, STRING_DESCRIPTOR, index, US_ENGLISH), reply);
    return parse_string(std::span{reply}.first(received.value_or(0)));
}

} // namespace drivers::usb
