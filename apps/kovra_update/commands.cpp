#include "apps/kovra_update/commands.h"

#include "base/math.h"
#include "user/src/io.h"
#include "user/src/sysupdate/apply.h"
#include "user/src/sysupdate/download.h"
#include "user/src/sysupdate/installed.h"
#include "user/src/sysupdate/stage.h"
#include "user/src/sysupdate/version.h"

namespace kovra_update {
namespace {

namespace io = kovra::io;
namespace sysupdate = kovra::sysupdate;
using sysupdate::Manifest;
using sysupdate::Outcome;

// Exit statuses.
constexpr int DONE = 0;
constexpr int FAILED = 1;
constexpr int RESTART_NEEDED = 3;
constexpr int UPDATE_AVAILABLE = 10;

// With a word when the records of it disagree, since then updates are judged against the higher.
void print_installed_version() {
    io::print("Kurulu sürüm: {}\n", sysupdate::current_version());
    if (const auto disagreement = sysupdate::records_disagree())
        io::print("Uyarı: {}; güncellemeler yüksek olana göre değerlendirilir.\n", *disagreement);
}

Outcome<int> check() {
    const Manifest manifest = TRY(sysupdate::refresh(TRY(sysupdate::repo_base())));
    const auto changed = sysupdate::changed(manifest.entries);
    if (!changed.empty())
        TRY(sysupdate::refuse_stale(manifest, sysupdate::Offer::Install));

    print_installed_version();
    io::print("Yayındaki sürüm: {}\n", manifest.version);
    if (!manifest.notes.empty())
        io::print("Notlar: {}\n", manifest.notes);
    if (changed.empty()) {
        io::print("Sistem güncel.\n");
        return DONE;
    }

    io::print("{} dosya güncellenecek:\n", changed.size());
    for (const sysupdate::Entry* entry : changed)
        io::print("  {} ({} KiB)\n", entry->path, base::div_ceil(entry->size, base::KIB));
    io::print("Kurmak için: sudo verid upgrade\n");
    return UPDATE_AVAILABLE;
}

Outcome<int> install() {
    const std::string repository = TRY(sysupdate::repo_base());
    const Manifest manifest = TRY(sysupdate::refresh(repository));
    if (TRY(sysupdate::stage(repository, manifest)) == 0) {
        TRY(sysupdate::mark_current(manifest));
        io::print("Sistem güncel ({}).\n", manifest.version);
        return DONE;
    }

    if (TRY(sysupdate::apply())) {
        io::print("Yeni çekirdek için bilgisayarı yeniden başlatın. Sorun olursa önyükleme\n");
        io::print("menüsünden \"Önceki sürüm\" seçilebilir.\n");
    }
    return DONE;
}

// The kernel runs "apply" at boot for either marker.
Outcome<int> resume() {
    io::print("kovra-update: resuming the interrupted update to {}\n",
              sysupdate::read_text(sysupdate::APPLYING).value_or(""));
    const sysupdate::Resumed resumed = TRY(sysupdate::resume());
    if (resumed.finished)
        io::print("kovra-update: finished the interrupted update to {}\n", resumed.version);
    else
        io::print_err("kovra-update: undid the interrupted update to {}, back to {}: {}\n", resumed.version,
                      resumed.now, resumed.reason);

    if (resumed.needs_restart)
        return RESTART_NEEDED;
    return resumed.finished ? DONE : FAILED;
}

Outcome<int> apply() {
    if (!kovra::fs::exists(sysupdate::PENDING) && kovra::fs::exists(sysupdate::APPLYING))
        return resume();

    const std::string version = sysupdate::read_text(sysupdate::PENDING).value_or("");
    io::print("kovra-update: applying {}\n", version);
    const bool needs_restart = TRY(sysupdate::apply());
    io::print("kovra-update: applied {}\n", version);
    return needs_restart ? RESTART_NEEDED : DONE;
}

Outcome<int> status() {
    print_installed_version();
    if (const auto pending = sysupdate::read_text(sysupdate::PENDING))
        io::print("Yeniden başlatınca kurulacak: {}\n", *pending);
    else if (const auto begun = sysupdate::read_text(sysupdate::APPLYING))
        io::print("Yarıda kalan güncelleme: {} (yeniden başlatınca tamamlanacak ya da geri alınacak)\n", *begun);
    else
        io::print("Bekleyen güncelleme yok.\n");

    if (const auto report = sysupdate::interruption_report())
        io::print("{}\n", *report);

    if (const auto error = sysupdate::read_text(sysupdate::LAST_ERROR))
        io::print("Son uygulama hatası: {}\n", *error);
    return DONE;
}

Outcome<int> version() {
    io::print("{}\n", sysupdate::current_version());
    return DONE;
}

enum class Who { Anyone, Administrator };

struct Command {
    std::string_view word;
    Who who;
    Outcome<int> (*action)();

    Outcome<int> run() const {
        if (who == Who::Administrator && kovra::process::uid() != 0)
            return sysupdate::failure("yönetici gerekir: sudo kovra-update {}", word);
        return action();
    }
};

constexpr Command COMMANDS[]{
    {"check", Who::Anyone, check},   {"install", Who::Administrator, install}, {"apply", Who::Administrator, apply},
    {"status", Who::Anyone, status}, {"version", Who::Anyone, version},
};

} // namespace

int main(kovra::Arguments arguments) {
    const auto* command = std::ranges::find(COMMANDS, arguments.size() > 1 ? arguments[1] : "check", &Command::word);
    if (command == std::end(COMMANDS)) {
        io::write_err("usage: kovra-update [check | install | apply | status | version]\n");
        return FAILED;
    }

    const Outcome<int> outcome = command->run();
    if (!outcome)
        io::print_err("kovra-update: {}\n", outcome.error());
    return outcome.value_or(FAILED);
}

} // namespace kovra_update
