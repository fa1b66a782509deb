// The commands that decide how the next boot goes: its settings, and which of the two kernels it starts.
#include "abi/boot_protocol.h"
#include "fs/vfs.h"
#include "kernel/rescue/boot_settings.h"
#include "kernel/rescue/checks.h"
#include "kernel/rescue/rescue.h"
#include "kernel/shell/commands.h"
#include "kernel/shell/shell.h"
#include "log/log.h"

namespace kernel::rescue {
namespace {

constexpr std::string_view CONFIG = "/boot/boot/kovra.cfg";
constexpr std::string_view KERNEL = "/boot/boot/kovra_os";
constexpr std::string_view PREVIOUS_KERNEL = "/boot/boot/kovra_os.old";
constexpr std::string_view PARKED_KERNEL = "/boot/boot/kovra_os.swap";

BootSettings read_config() {
    const auto text = fs::read_all(CONFIG);
    return text ? parse_config(base::as_text(text->span())) : BootSettings{};
}

void show_config(const BootSettings& settings) {
    if (settings.empty())
        log::print("bootcfg: {} okunamadı\n", CONFIG);
    for (const auto& [key, value] : settings)
        log::print("{} = {}\n", key, value);
    log::print("previous kernel: {}\n", fs::stat(PREVIOUS_KERNEL) ? "available (rollback)" : "none");
}

// A failure undoes the steps before it, so that the loader still finds a kernel.
fs::Result<> swap_kernels() {
    TRY(fs::rename(KERNEL, PARKED_KERNEL));
    base::OnExit unpark{[] {
        if (!fs::stat(KERNEL))
            std::ignore = fs::rename(PARKED_KERNEL, KERNEL);
    }};

    TRY(fs::rename(PREVIOUS_KERNEL, KERNEL));
    const auto finished = fs::rename(PARKED_KERNEL, PREVIOUS_KERNEL);
    if (!finished && fs::stat(PARKED_KERNEL))
        std::ignore = fs::rename(KERNEL, PREVIOUS_KERNEL);
    return finished;
}

} // namespace

void cmd_bootcfg(std::string_view arguments) {
    BootSettings settings = read_config();
    if (arguments.empty())
        return show_config(settings);
    if (!require_root("bootcfg"))
        return;

    const auto [change, value] = shell::split_command(arguments);
    switch (edit_config(settings, change, value)) {
    case Edit::Made: break;
    case Edit::Senseless: return shell::print_usage("bootcfg");
    case Edit::TooLong:
        return log::print("bootcfg: komut satırı en çok {} bayt olabilir; kaydedilmedi\n",
                          abi::boot::MAX_SETTINGS_CMDLINE_BYTES);
    case Edit::Unwritable:
        return log::print("bootcfg: satır sonu, denetim karakteri ya da baştaki veya sondaki boşluk geri okunduğu gibi "
                          "yazılamaz; kaydedilmedi\n");
    }

    const auto text = format_config(settings);
    if (!text)
        return log::print("bootcfg: {} yazılamadı: {}\n", CONFIG, text.error());
    if (const auto written = fs::write_all(CONFIG, base::as_bytes(*text)))
        log::print("bootcfg: kaydedildi, yeniden başlatınca geçerli olur\n");
    else
        log::print("bootcfg: {} yazılamadı: {}\n", CONFIG, written.error());
}

void cmd_rollback(std::string_view) {
    if (!require_recovery("rollback"))
        return;
    if (!fs::stat(PREVIOUS_KERNEL))
        return log::print("rollback: önceki çekirdek yok ({})\n", PREVIOUS_KERNEL);
    if (!confirm("Önceki çekirdek varsayılan yapılacak.", "rollback"))
        return log::print("rollback: iptal edildi\n");

    if (swap_kernels())
        log::print("rollback: tamam, yeniden başlatın (reboot)\n");
    else
        log::print("rollback: dosyalar değiştirilemedi\n");
}

} // namespace kernel::rescue
