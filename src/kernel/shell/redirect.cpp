// `REDIRECTS` is never held while text is formatted or written.
#include "kernel/shell/redirect.h"

#include <map>

#include "arch/x86_64/interrupts.h"
#include "kernel/syscall/descriptors.h"

namespace kernel::shell {
namespace {

using sched::process::Descriptor;

sync::SpinLock<std::map<sched::ThreadId, Descriptor>> REDIRECTS;

// The size of that map, so that an ordinary print takes no lock for it.
constinit std::atomic<uint64_t> REDIRECTING{0};

std::optional<Descriptor> own_target() {
    const auto redirects = REDIRECTS.lock();
    const auto found = redirects->find(sched::current_thread_id());
    return found != redirects->end() ? std::optional{found->second} : std::nullopt;
}

} // namespace

Redirection::Redirection(const Descriptor& target) {
    REDIRECTS.lock()->emplace(sched::current_thread_id(), target);
    ++REDIRECTING;
}

Redirection::~Redirection() {
    REDIRECTS.lock()->erase(sched::current_thread_id());
    --REDIRECTING;
}

bool redirected(const log::Checked& text) {
    // With interrupts off it is a handler or a driver that prints, not the command; and writing may sleep.
    if (REDIRECTING == 0 || !arch::x86_64::interrupts::enabled())
        return false;

    const auto target = own_target();
    if (target)
        std::ignore = syscall::write_descriptor(*target, base::as_bytes(text.text()));
    return target.has_value();
}

} // namespace kernel::shell
