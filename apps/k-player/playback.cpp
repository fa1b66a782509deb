// Loading tracks, the order in which they play, and the supply of the sound device.
#include <numeric>

#include "apps/k-player/player.h"
#include "base/format.h"
#include "base/math.h"

namespace k_player {
namespace {

namespace fs = kovra::fs;

constexpr uint64_t REFILL_BELOW = 300 * FRAMES_PER_MS;
constexpr uint64_t REFILL_TO = 320 * FRAMES_PER_MS;

// Further into a track than this, "previous" goes back to its start.
constexpr uint64_t RESTART_AFTER_MS = 3000;

// Unlike `fs::read`, it survives a file that is larger than the memory.
kovra::Result<base::Buffer<>> read_whole(std::string_view path) {
    const fs::File file = TRY(fs::File::open(path));
    const uint64_t size = TRY(fs::stat(path)).size;

    base::Buffer<> data = TRY_OR(base::Buffer<>::create(size), kovra::Errno::NoMemory);
    data.truncate(TRY(file.read_fully(data.span())));
    return data;
}

std::optional<size_t> index_of(const std::vector<Track>& library, const std::string& path) {
    const auto found = std::ranges::find(library, path, &Track::path);
    return found == library.end() ? std::nullopt : std::optional<size_t>{found - library.begin()};
}

uint64_t xorshift(uint64_t state) {
    state ^= state << 13;
    state ^= state >> 7;
    return state ^ state << 17;
}

void send(Player& player, std::span<const StereoFrame> frames, uint64_t now) {
    if (player.pending(now) == 0) {
        player.clock_start = now;
        player.written = 0;
    }
    player.written += frames.size();

    const base::Bytes bytes{reinterpret_cast<const uint8_t*>(frames.data()), frames.size_bytes()};
    if (player.audio && !player.audio->write_all(bytes)) {
        player.audio.reset();
        player.dirty = true;
    }
}

} // namespace

std::optional<size_t> Player::find_or_add(const std::string& path) {
    if (const std::optional<size_t> known = index_of(library, path))
        return known;

    if (!fs::is_file(path)) {
        message = base::format("{} bulunamadı", path);
        return std::nullopt;
    }
    library.insert(library.begin(), read_track(path));
    return 0;
}

void Player::load(size_t index) {
    if (index >= library.size())
        return;

    const Track& track = library[index];
    playing.reset();
    cover_cache.reset();
    dirty = true;

    kovra::Result<base::Buffer<>> data = read_whole(track.path);
    if (!data) {
        message = base::format("{} açılamadı: {}", track.title, fs::error_text(data.error()));
        return;
    }

    playing = Playing::open(index, std::move(*data));
    if (!playing) {
        message = base::format("{}: geçerli bir MP3 değil", track.title);
        return;
    }

    // The slow painting is done before the first sound, so that it cannot starve the device.
    message.reset();
    paused = false;
    build_background();
}

void Player::previous(uint64_t now) {
    if (playing && position_ms(now) > RESTART_AFTER_MS)
        return seek(0);
    if (order.empty())
        return;

    const auto current = playing ? std::ranges::find(order, playing->track) : order.end();
    if (current == order.end())
        load(order.front());
    else
        load(current == order.begin() ? order.back() : current[-1]);
}

void Player::next() {
    const auto current = playing ? std::ranges::find(order, playing->track) : order.end();
    const bool is_last = current != order.end() && current + 1 == order.end();

    if (order.empty() || (is_last && repeat == RepeatMode::Off)) {
        paused = true;
        seek(0);
    } else {
        load(current == order.end() || is_last ? order.front() : current[1]);
    }
}

// What the device already holds is still heard.
void Player::seek(uint64_t target_ms) {
    if (!playing)
        return;

    playing->seek(target_ms);
    written = 0;
    dirty = true;
}

void Player::reshuffle() {
    order.resize(library.size());
    std::iota(order.begin(), order.end(), 0);

    for (size_t left = order.size(); shuffle && left >= 2; --left) {
        seed = xorshift(seed);
        std::swap(order[left - 1], order[seed % left]);
    }
}

void Player::rescan() {
    const std::vector<Track> before = std::exchange(library, scan_library(home));
    reshuffle();
    if (!playing)
        return;

    if (const std::optional<size_t> index = index_of(library, before[playing->track].path)) {
        playing->track = *index;
    } else {
        playing.reset();
        cover_cache.reset();
    }
}

uint64_t Player::pending(uint64_t now) const {
    return base::saturating_sub(written, base::saturating_sub(now, clock_start) * FRAMES_PER_MS);
}

void Player::refill(uint64_t now) {
    if (!is_running() || pending(now) >= REFILL_BELOW)
        return;

    const std::vector<StereoFrame> frames = playing->produce(REFILL_TO - pending(now), volume);
    if (!frames.empty())
        return send(*this, frames, now);
    if (pending(now) > 0)
        return;

    if (repeat == RepeatMode::One)
        seek(0);
    else
        next();
}

} // namespace k_player
