// Loading desktop.conf, and the thread that saves it.
#include "gui/runtime/prefs.h"

#include "arch/x86_64/cpuinfo.h"
#include "base/utf8.h"
#include "fs/vfs.h"
#include "gui/runtime/errand.h"
#include "log/log.h"

namespace gui::prefs {
namespace {

constexpr std::string_view FOLDER = "/etc/kovra";
constexpr std::string_view PATH = "/etc/kovra/desktop.conf";
constexpr uint64_t SAVE_DELAY_MS = 400;

void write_file(std::string text) {
    if (!fs::stat(FOLDER))
        std::ignore = fs::mkdir_as(FOLDER, 0, 0, 0755); // The write reports the failure.

    if (const auto written = fs::write_all(PATH, base::as_bytes(text)))
        log::serial("prefs: saved\n");
    else
        log::serial("prefs: could not save ({})\n", written.error());
}

constinit runtime::Errand<std::string> SAVER{"prefs-save", write_file, SAVE_DELAY_MS};

} // namespace

theme::Prefs load() {
    const auto file = fs::read_all(PATH);
    const std::string text = file ? base::utf8::lossy(file->span()) : "";
    theme::Prefs prefs = theme::Prefs::parse(text);

    // An emulated processor is too slow for them, unless the user has said otherwise.
    if (arch::x86_64::cpuinfo::emulated() && !("\n" + text).contains("\nanimations="))
        prefs.animations = false;
    return prefs;
}

void save(const theme::Prefs& prefs) {
    // The old file stays rather than one that would read back as other settings.
    if (auto text = prefs.serialize())
        SAVER.request(std::move(*text));
    else
        log::serial("prefs: could not save ({})\n", text.error());
}

void flush() {
    constexpr uint64_t PATIENCE_MS = 3000;
    constexpr uint64_t POLL_MS = 20;

    for (uint64_t waited = 0; waited < PATIENCE_MS && SAVER.is_running(); waited += POLL_MS)
        sched::sleep_ms(POLL_MS);
}

} // namespace gui::prefs
