// The descriptor table.
#include "sched/descriptor.h"

#include <algorithm>

namespace sched::process {

DescriptorTable DescriptorTable::on_console() {
    DescriptorTable table;
    std::fill_n(table.slots_.begin(), STANDARD_STREAMS, Console{});
    return table;
}

DescriptorTable DescriptorTable::standard_streams() const {
    DescriptorTable table;
    std::copy_n(slots_.begin(), STANDARD_STREAMS, table.slots_.begin());
    return table;
}

const Descriptor* DescriptorTable::find(uint64_t number) const {
    return number < slots_.size() && slots_[number] ? &*slots_[number] : nullptr;
}

bool DescriptorTable::is_full() const {
    return std::ranges::all_of(slots_, [](const auto& slot) { return slot.has_value(); });
}

std::optional<uint64_t> DescriptorTable::install(Descriptor descriptor) {
    for (uint64_t number = 0; number < slots_.size(); ++number) {
        if (!slots_[number]) {
            slots_[number] = std::move(descriptor);
            return number;
        }
    }
    return std::nullopt;
}

bool DescriptorTable::close(uint64_t number) {
    if (!find(number))
        return false;

    slots_[number].reset();
    return true;
}

} // namespace sched::process
