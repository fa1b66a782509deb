// What the pointer and the keys do.
#include "apps/k-player/player.h"
#include "base/ascii.h"
#include "base/math.h"

namespace k_player {
namespace {

constexpr uint64_t SEEK_STEP_MS = 5000;
constexpr int32_t VOLUME_STEP = 5;

constexpr std::pair<char32_t, Control::Kind> SHORTCUTS[] = {
    {' ', Control::PlayPause}, {'p', Control::Previous}, {'n', Control::Next},
    {'s', Control::Shuffle},   {'r', Control::Repeat},
};

std::optional<Control> control_at(const Player& player, const kovra::gui::Event& event) {
    return TRY(kovra::ui::hit_at(player.hits, event.x, event.y)).id;
}

// How far along a bar the pointer is, from 0 to `full`.
int32_t share_of(const Rect& bar, int64_t x, int64_t full) {
    return int32_t(std::clamp<int64_t>((x - bar.x) * full / std::max(bar.w, 1), 0, full));
}

void follow_drag(Player& player, int32_t x) {
    if (player.drag == Control::Seek)
        player.seek_preview = share_of(player.seek_bar, x, PER_MILLE);
    if (player.drag == Control::Volume)
        player.volume = share_of(player.volume_bar, x, FULL_VOLUME);
}

RepeatMode following(RepeatMode mode) {
    return mode == RepeatMode::One ? RepeatMode::Off : RepeatMode(std::to_underlying(mode) + 1);
}

void activate(Player& player, Control control, uint64_t now) {
    switch (control.kind) {
    case Control::Row: player.load(control.row); break;
    case Control::Previous: player.previous(now); break;
    case Control::Next: player.next(); break;
    case Control::Repeat: player.repeat = following(player.repeat); break;
    case Control::Rescan: player.rescan(); break;
    case Control::Seek:
    case Control::Volume: player.drag = control.kind; break;
    case Control::PlayPause:
        if (player.playing)
            player.paused = !player.paused;
        else
            player.next();
        break;
    case Control::Shuffle:
        player.shuffle = !player.shuffle;
        player.reshuffle();
        break;
    }
}

void press_key(Player& player, uint32_t key, uint64_t now) {
    const uint64_t position = player.position_ms(now);
    switch (key) {
    case abi::key::UP: player.volume = std::min(player.volume + VOLUME_STEP, FULL_VOLUME); break;
    case abi::key::DOWN: player.volume = std::max(player.volume - VOLUME_STEP, 0); break;
    case abi::key::LEFT: player.seek(base::saturating_sub(position, SEEK_STEP_MS)); break;
    case abi::key::RIGHT:
        if (position + SEEK_STEP_MS < player.duration_ms())
            player.seek(position + SEEK_STEP_MS);
        break;
    default:
        for (const auto& [letter, kind] : SHORTCUTS) {
            if (letter == base::ascii::to_lower(char32_t{key}))
                activate(player, {kind}, now);
        }
    }
}

} // namespace

void Player::handle(const kovra::gui::Event& event, uint64_t now) {
    switch (event.kind) {
    case abi::EVENT_MOVE:
        if (!drag && hover == control_at(*this, event))
            return;
        hover = control_at(*this, event);
        follow_drag(*this, event.x);
        break;
    case abi::EVENT_BUTTON_DOWN:
        if (const std::optional<Control> control = control_at(*this, event))
            activate(*this, *control, now);
        follow_drag(*this, event.x);
        break;
    case abi::EVENT_BUTTON_UP:
        if (seek_preview)
            seek(duration_ms() * *seek_preview / PER_MILLE);
        seek_preview.reset();
        drag.reset();
        break;
    case abi::EVENT_KEY: press_key(*this, event.value, now); break;
    case abi::EVENT_WHEEL:
        scroll = int32_t(std::clamp<int64_t>(scroll + int64_t{event.wheel_steps()} * ROW_PITCH * scale, 0, scroll_max));
        break;
    case abi::EVENT_RESIZED: window.resize(event.x, event.y); break;
    default: return;
    }
    dirty = true;
}

} // namespace k_player
