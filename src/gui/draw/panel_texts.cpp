// The wording of the clock and the status.
#include "gui/draw/panel_texts.h"

#include <array>

#include "base/format.h"
#include "base/text.h"

namespace gui::draw {
namespace {

constexpr std::array WEEKDAYS{"Paz", "Pzt", "Sal", "Çar", "Per", "Cum", "Cmt"};
constexpr std::array MONTHS{"Oca", "Şub", "Mar", "Nis", "May", "Haz", "Tem", "Ağu", "Eyl", "Eki", "Kas", "Ara"};

std::string power_text(const std::optional<MachineStatus::Battery>& battery) {
    return battery ? base::format("Pil %{}{}", battery->percent, battery->charging ? " (şarj)" : "") : "AC";
}

} // namespace

std::string clock_text(const theme::Prefs& prefs, const std::optional<base::CivilTime>& time) {
    if (!time)
        return "--:--";

    std::string text;
    if (prefs.show_date)
        base::append(text, "{} {} {}   ", WEEKDAYS[base::weekday(base::to_unix(*time))], time->day,
                     MONTHS[std::clamp(time->month, 1, 12) - 1]);

    const int hour = prefs.clock_24h ? time->hour : (time->hour + 11) % 12 + 1;
    base::append(text, "{:02}:{:02}", hour, time->minute);
    if (prefs.clock_seconds)
        base::append(text, ":{:02}", time->second);
    if (!prefs.clock_24h)
        text += time->hour < 12 ? " ÖÖ" : " ÖS";
    return text;
}

std::string status_text(const theme::Prefs& prefs, System& system) {
    std::vector<std::string> items;
    if (prefs.status_items) {
        const MachineStatus status = system.machine_status();
        items = {status.network, power_text(status.battery), base::format("{} çekirdek", status.cores)};
        std::erase(items, "");
    }

    if (prefs.muted)
        items.push_back("Sessiz");
    if (const uint64_t fps = system.frames_per_second(); prefs.show_fps && fps != 0)
        items.push_back(base::format("{} fps", fps));
    return base::join(items, "   •   ");
}

} // namespace gui::draw
