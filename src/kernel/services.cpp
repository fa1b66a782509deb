// The one service is the management agent. It is started once, if it has been configured.
#include "kernel/services.h"

#include "fs/vfs.h"
#include "kernel/accounts.h"
#include "kernel/elf.h"
#include "log/log.h"

namespace kernel::services {
namespace {

constexpr std::string_view AGENT = "/bin/kovra-agent";
constexpr std::string_view AGENT_SETTINGS = "/etc/kovra-agent/config";

void start_agent() {
    if (!fs::stat(AGENT_SETTINGS) || !fs::stat(AGENT))
        return;

    if (const auto agent = elf::spawn_with_uid(AGENT, {"kovra-agent", "run"}, users::ROOT_UID))
        log::serial("services: kovra-agent started\n");
    else
        log::serial("services: kovra-agent failed: {}\n", agent.error());
}

} // namespace

void start() {
    if (!sched::spawn_detached("services", [] { start_agent(); }))
        log::serial("services: cannot start the thread\n");
}

} // namespace kernel::services
