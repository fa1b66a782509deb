// The one service is the management agent, started when it has been configured. Whenever it ends (its own exit, a
// signal, a fault) it is started again, after a pause that doubles while it keeps ending soon after its start, so that
// an agent that cannot run costs a start every few minutes and no more. Only the thread "services" runs this.
#include "kernel/services.h"

#include "arch/x86_64/pit.h"
#include "base/format.h"
#include "fs/vfs.h"
#include "kernel/accounts.h"
#include "kernel/elf.h"
#include "log/log.h"
#include "sched/sched.h"

namespace kernel::services {
namespace {

constexpr std::string_view AGENT = "/bin/kovra-agent";
constexpr std::string_view AGENT_SETTINGS = "/etc/kovra-agent/config";

constexpr uint64_t FIRST_PAUSE_MS = 1'000;
constexpr uint64_t LONGEST_PAUSE_MS = 300'000;

// An agent that ran this long before it ended was working; the next one starts after the shortest pause again.
constexpr uint64_t HEALTHY_RUN_MS = 600'000;

// A process's exit status is its own code, minus a signal's number, or -(128 + vector) after a CPU exception.
std::string why_it_ended(int64_t status) {
    constexpr int64_t FAULTS = 128;
    if (status >= 0)
        return base::format("exit status {}", status);
    if (status < -FAULTS)
        return base::format("CPU exception {}", -status - FAULTS);
    return base::format("signal {}", -status);
}

bool is_configured() {
    return fs::stat(AGENT_SETTINGS) && fs::stat(AGENT);
}

void run_agent() {
    uint64_t pause_ms = FIRST_PAUSE_MS;
    bool ran = false;
    for (; is_configured(); ran = true) {
        const uint64_t started_at = arch::x86_64::pit::uptime_ms();
        if (const auto agent = elf::spawn_with_uid(AGENT, {"kovra-agent", "run"}, users::ROOT_UID)) {
            log::serial("services: kovra-agent started\n");
            const int64_t status = agent->completion->wait();
            log::serial("services: kovra-agent ended: {}\n", why_it_ended(status));
        } else {
            log::serial("services: kovra-agent failed: {}\n", agent.error());
        }

        if (arch::x86_64::pit::uptime_ms() - started_at >= HEALTHY_RUN_MS)
            pause_ms = FIRST_PAUSE_MS;
        log::serial("services: starting kovra-agent again in {} ms\n", pause_ms);
        sched::sleep_ms(pause_ms);
        pause_ms = std::min(2 * pause_ms, LONGEST_PAUSE_MS);
    }
    if (ran)
        log::serial("services: kovra-agent is no longer configured and stays stopped\n");
}

} // namespace

void start() {
    if (!sched::spawn_detached("services", [] { run_agent(); }))
        log::serial("services: cannot start the thread\n");
}

} // namespace kernel::services
