// Configuration and string descriptors, and the audio formats inside a configuration.
#include "base/panic.h"
#include "base/utf8.h"
#include "drivers/usb/uac_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace drivers::usb;
    const base::Bytes input{data, size};

    base::ensure(base::utf8::is_valid(parse_string(input).value_or("")), "a name that is not text");

    for (const InterfaceInfo& interface : parse_configuration(input).interfaces) {
        uac::clock_source(interface);
        for (const uac::Version version : {uac::Version::Uac1, uac::Version::Uac2}) {
            if (const auto streaming = uac::suitable(interface, version))
                base::ensure(streaming->packet_length(Speed::High) > 0, "a stream of empty packets");
        }
    }
    return 0;
}
