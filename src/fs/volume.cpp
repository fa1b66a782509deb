#include "fs/volume.h"

#include "drivers/wait.h"
#include "fs/clock.h"
#include "fs/ext2_volume.h"

namespace fs {

bool Volume::freeze(uint64_t patience_ms) const {
    // The two guards are never destroyed, so the locks stay taken.
    using Held = sched::mutex::Mutex<>::Guard;
    new Held(state_->turnstile.lock());
    state_->frozen.store(true, std::memory_order_release);
    const bool idle = drivers::wait_until(patience_ms, [&] {
        auto held = state_->mutex.try_lock();
        return held && new Held(std::move(*held));
    });
    // The volume is left whole; one still busy is left saying that it is in use, as after a power cut.
    if (idle)
        (void)state_->files->close();
    return idle;
}

bool Volume::is_ext2() const {
    return kind() == Ext2Volume::KIND;
}

Result<Volume> open_volume(const storage::DeviceHandle& device, std::string* why) {
    auto state = std::make_shared<Volume::State>();
    state->files = TRY(open_file_system(std::make_shared<Disk>(device), {unix_now, local_now}, why));
    state->files->keep_reserve(may_take_reserved_blocks);
    state->kind = state->files->kind();
    state->label = state->files->label();
    state->copy_in_use = state->files->copy_in_use();
    state->serial = state->files->serial();
    return Volume{std::move(state)};
}

} // namespace fs
