// desktop.conf as a table of keys, each of which knows how to read and write its field; and the two palettes.
#include "gui/theme.h"

#include <algorithm>

#include "base/format.h"
#include "base/key_value.h"
#include "base/number.h"
#include "base/text.h"

namespace gui::theme {
namespace {

constexpr std::string_view HEADER = "# Kovra OS masaüstü ayarları (Ayarlar uygulaması yazar)\n";

void read_value(bool& field, std::string_view value) {
    field = value == "1";
}

void read_value(std::optional<bool>& field, std::string_view value) {
    field = value == "1";
}

void read_value(std::string& field, std::string_view value) {
    field = value;
}

void read_value(std::optional<Layout>& field, std::string_view value) {
    field = value == "us" ? Layout::Us : Layout::TurkishQ;
}

void read_value(Wallpaper& field, std::string_view value) {
    field = parse_wallpaper(value).value_or(value.starts_with("solid:") ? Wallpaper{Solid{0}} : Wallpaper{Preset{0}});
}

void read_value(std::optional<Resolution>& field, std::string_view value) {
    field.reset();
    if (const auto sides = base::split_once(value, "x")) {
        const auto width = base::parse<uint32_t>(sides->first);
        const auto height = base::parse<uint32_t>(sides->second);
        if (width && height)
            field = Resolution{*width, *height};
    }
}

// The value as the file holds it; nothing leaves the key out.
using Written = std::optional<std::string>;

Written write_value(std::integral auto number) {
    return base::format("{}", static_cast<int32_t>(number));
}

Written write_value(const std::string& text) {
    return text;
}

Written write_value(Layout layout) {
    return layout == Layout::Us ? "us" : "tr";
}

Written write_value(const Wallpaper& wallpaper) {
    return to_text(wallpaper);
}

Written write_value(Resolution resolution) {
    return base::format("{}x{}", resolution.width, resolution.height);
}

template <typename T>
Written write_value(const std::optional<T>& field) {
    return field ? write_value(*field) : std::nullopt;
}

struct Key {
    std::string_view name;
    void (*read)(Prefs&, std::string_view value);
    Written (*write)(const Prefs&);
};

template <auto FIELD>
constexpr Key plain(std::string_view name) {
    return {name, [](Prefs& prefs, std::string_view value) { read_value(prefs.*FIELD, value); },
            [](const Prefs& prefs) { return write_value(prefs.*FIELD); }};
}

// A number that is brought into its range. One that cannot be read puts the field back to its default.
template <auto FIELD, int64_t LOW, int64_t HIGH>
constexpr Key number(std::string_view name) {
    const auto read = [](Prefs& prefs, std::string_view value) {
        if (const auto parsed = base::parse<int64_t>(value))
            prefs.*FIELD = std::clamp(*parsed, LOW, HIGH);
        else
            prefs.*FIELD = Prefs{}.*FIELD;
    };
    return {name, read, [](const Prefs& prefs) { return write_value(prefs.*FIELD); }};
}

// In the order of the file.
constexpr std::array KEYS{
    plain<&Prefs::dark>("dark"),
    number<&Prefs::accent, 0, 255>("accent"),
    plain<&Prefs::wallpaper>("wallpaper"),
    number<&Prefs::wallpaper_uid, 0, UINT32_MAX>("wallpaper_uid"),
    number<&Prefs::wallpaper_dim, 0, 80>("wallpaper_dim"),
    number<&Prefs::panel_opacity, 30, 100>("panel_opacity"),
    plain<&Prefs::animations>("animations"),
    plain<&Prefs::shadows>("shadows"),
    plain<&Prefs::night_light>("night_light"),
    number<&Prefs::night_strength, 10, 80>("night_strength"),
    plain<&Prefs::show_fps>("show_fps"),
    plain<&Prefs::vsync>("vsync"),
    plain<&Prefs::parallel>("parallel"),
    number<&Prefs::screen_off, 0, 255>("screen_off"),
    plain<&Prefs::clock_24h>("clock_24h"),
    plain<&Prefs::clock_seconds>("clock_seconds"),
    plain<&Prefs::show_date>("show_date"),
    number<&Prefs::dock_size, 0, 2>("dock_size"),
    plain<&Prefs::dock_magnify>("dock_magnify"),
    plain<&Prefs::dock_running>("dock_running"),
    plain<&Prefs::dock_add>("dock_add"),
    plain<&Prefs::dock_remove>("dock_remove"),
    plain<&Prefs::desktop_icons>("desktop_icons"),
    plain<&Prefs::status_items>("status_items"),
    plain<&Prefs::ui_sounds>("ui_sounds"),
    number<&Prefs::lid_action, 0, 2>("lid_action"),
    number<&Prefs::power_button, 0, 1>("power_button"),
    plain<&Prefs::muted>("muted"),
    number<&Prefs::volume, 0, 100>("volume"),
    number<&Prefs::brightness, 0, 100>("brightness"),
    number<&Prefs::profile, 0, 2>("profile"),
    plain<&Prefs::layout>("layout"),
    number<&Prefs::mouse_speed, 20, 400>("mouse_speed"),
    plain<&Prefs::left_handed>("left_handed"),
    number<&Prefs::timezone, MIN_TIMEZONE, MAX_TIMEZONE>("timezone"),
    plain<&Prefs::resolution>("resolution"),
};

constexpr Theme DARK{
    .accent = 0,
    .window = 0xFF1C1C1F,
    .window_alt = 0xFF161619,
    .title_inactive = 0xFF2A2A2E,
    .title_active = 0xFF343439,
    .text = 0xFFF2F2F4,
    .text_dim = 0xFF9A9AA2,
    .surface = 0xFF26262A,
    .outline = 0xFF3C3C42,
    .surface_alt = 0xFF303035,
    .panel_glass = 0x121215,
    .dock_glass = 0x18181C,
    .dark = true,
    .shadows = true,
};

constexpr Theme LIGHT{
    .accent = 0,
    .window = 0xFFF6F6F8,
    .window_alt = 0xFFEEEEF1,
    .title_inactive = 0xFFECECEF,
    .title_active = 0xFFF8F8FA,
    .text = 0xFF1D1D1F,
    .text_dim = 0xFF6E6E76,
    .surface = 0xFFFFFFFF,
    .outline = 0xFFD8D8DD,
    .surface_alt = 0xFFE8E8EC,
    .panel_glass = 0xFFFFFF,
    .dock_glass = 0xFFFFFF,
    .dark = false,
    .shadows = true,
};

constexpr std::string_view LOOK_PREFIX = "user.";

constexpr std::string_view PERSONAL_KEYS[] = {
    "dark",          "accent",        "wallpaper",    "wallpaper_uid",  "wallpaper_dim", "panel_opacity",
    "animations",    "shadows",       "night_light",  "night_strength", "show_fps",      "clock_24h",
    "clock_seconds", "show_date",     "dock_size",    "dock_magnify",   "dock_running",  "dock_add",
    "dock_remove",   "desktop_icons", "status_items", "ui_sounds",
};

// "user.UID.FIELD": one of an account's own settings. Lines of another form, or of another field, are ignored.
void read_look_line(Prefs& prefs, std::string_view name, std::string_view value) {
    const auto parts = base::split_once(name.substr(LOOK_PREFIX.size()), ".");
    const auto uid = parts ? base::parse<uint32_t>(parts->first) : std::nullopt;
    if (uid && is_personal(parts->second))
        prefs.looks[*uid].values.insert_or_assign(std::string{parts->second}, std::string{value});
}

// An absent value is written empty, which reads back as absent.
std::string text_of(const Key& key, const Prefs& prefs) {
    return key.write(prefs).value_or("");
}

base::Result<> write_look(std::string& text, uint32_t uid, const Look& look) {
    for (const Key& key : KEYS) {
        if (const auto value = look.values.find(key.name); value != look.values.end())
            text += TRY(base::setting_line(base::format("{}{}.{}", LOOK_PREFIX, uid, key.name), value->second));
    }
    return {};
}

} // namespace

bool is_personal(std::string_view key) {
    return std::ranges::contains(PERSONAL_KEYS, key);
}

std::optional<Wallpaper> parse_wallpaper(std::string_view text) {
    const auto parts = base::split_once(text, ":");
    if (!parts)
        return std::nullopt;

    const auto [kind, argument] = *parts;
    const auto index = base::parse<uint8_t>(argument);
    if (kind == "preset" && index)
        return Preset{*index};
    if (kind == "solid" && index)
        return Solid{*index};
    if (kind == "image" && argument.starts_with('/'))
        return Image{std::string{argument}};
    return std::nullopt;
}

std::string to_text(const Wallpaper& wallpaper) {
    if (const auto* preset = std::get_if<Preset>(&wallpaper))
        return base::format("preset:{}", preset->style);
    if (const auto* solid = std::get_if<Solid>(&wallpaper))
        return base::format("solid:{}", solid->colour);
    return "image:" + std::get<Image>(wallpaper).path;
}

std::string debug_text(const Wallpaper& wallpaper) {
    if (const auto* preset = std::get_if<Preset>(&wallpaper))
        return base::format("Preset({})", preset->style);
    if (const auto* solid = std::get_if<Solid>(&wallpaper))
        return base::format("Solid({})", solid->colour);
    return base::format("Image(\"{}\")", std::get<Image>(wallpaper).path);
}

Prefs Prefs::parse(std::string_view text) {
    Prefs prefs;
    for (const auto& [name, value] : base::settings(text)) {
        // A line that could not be written back (a control character put in by hand) would stop every later save.
        if (!base::setting_line(name, value))
            continue;
        const auto key = std::ranges::find(KEYS, name, &Key::name);
        if (key != KEYS.end())
            key->read(prefs, value);
        else if (name.starts_with(LOOK_PREFIX))
            read_look_line(prefs, name, value);
    }
    prefs.accent %= ACCENTS.size();
    return prefs;
}

base::Result<std::string> Prefs::serialize() const {
    std::string text{HEADER};
    for (const Key& key : KEYS) {
        if (const Written value = key.write(*this))
            text += TRY(base::setting_line(key.name, *value));
    }
    for (const auto& [uid, look] : looks)
        TRY(write_look(text, uid, look));
    return text;
}

Prefs Prefs::seen_by(std::optional<uint32_t> uid) const {
    Prefs seen = *this;
    seen.looks.clear();
    const auto chosen = uid ? looks.find(*uid) : looks.end();
    if (chosen == looks.end())
        return seen;

    for (const Key& key : KEYS) {
        if (const auto value = chosen->second.values.find(key.name); value != chosen->second.values.end())
            key.read(seen, value->second);
    }
    seen.accent %= ACCENTS.size();
    return seen;
}

void Prefs::change_as(std::optional<uint32_t> uid, const std::function<void(Prefs&)>& change) {
    if (!uid)
        return change(*this);

    const Prefs before = seen_by(uid);
    Prefs after = before;
    change(after);

    // The machine takes the change of its own settings; its look stays as it was.
    const Prefs machine = *this;
    change(*this);
    Look& look = looks[*uid];
    for (const Key& key : KEYS) {
        if (!is_personal(key.name))
            continue;
        key.read(*this, text_of(key, machine));
        if (const std::string now = text_of(key, after); now != text_of(key, before))
            look.values.insert_or_assign(std::string{key.name}, now);
    }
    accent %= ACCENTS.size();

    // A picture is read with the rights of whoever chose it, so the two are kept together.
    if (look.values.contains("wallpaper"))
        look.values.insert_or_assign("wallpaper_uid",
                                     text_of(*std::ranges::find(KEYS, "wallpaper_uid", &Key::name), after));
    if (look.values.empty())
        looks.erase(*uid);
}

Prefs Prefs::after_reset() const {
    Prefs fresh;
    fresh.muted = muted;
    fresh.volume = volume;
    fresh.brightness = brightness;
    fresh.profile = profile;
    fresh.layout = layout;
    fresh.mouse_speed = mouse_speed;
    fresh.left_handed = left_handed;
    fresh.timezone = timezone;
    fresh.resolution = resolution;
    fresh.looks = looks;
    return fresh;
}

Theme Theme::from(const Prefs& prefs) {
    const uint32_t glass_alpha = (prefs.panel_opacity * 255u / 200) & 0x7F;

    Theme theme = prefs.dark ? DARK : LIGHT;
    theme.accent = ACCENTS[prefs.accent % ACCENTS.size()].colour;
    theme.panel_glass |= glass_alpha << 24;
    theme.dock_glass |= glass_alpha << 24;
    theme.shadows = prefs.shadows;
    return theme;
}

} // namespace gui::theme
