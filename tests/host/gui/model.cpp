#include "tests/host/gui/model.h"

#include <thread>

#include "base/bytes.h"
#include "base/format.h"
#include "base/text.h"
#include "base/utf8.h"

namespace gui::test {

std::optional<base::Buffer<>> ModelFiles::read(std::string_view path) const {
    if (!exists(path))
        return std::nullopt;
    return base::Buffer<>::copy_of(base::as_bytes(contents.at(std::string{path})));
}

void ModelFiles::install(const std::string& id, const std::string& descriptor) {
    if (!std::ranges::contains(app_folders, id))
        app_folders.push_back(id);
    contents[base::format("/apps/{}/app.conf", id)] = descriptor;
    contents[base::format("/apps/{0}/{0}", id)] = "";
}

// Two threads that work from opposite ends, so that jobs which depend on each other show it.
void ModelSystem::for_each(uint64_t count, base::FunctionRef<void(uint64_t)> job) {
    std::thread helper{[&] {
        for (uint64_t index = count; index-- > count / 2;)
            job(index);
    }};
    for (uint64_t index = 0; index < count / 2; ++index)
        job(index);
    helper.join();
}

std::optional<KeyEvent> ModelSystem::take_key() {
    if (keys.empty())
        return std::nullopt;

    const KeyEvent oldest = keys.front();
    keys.pop_front();
    return oldest;
}

bool ModelSystem::start_login_check(Credentials typed) {
    credentials = std::move(typed);
    return true;
}

void ModelSystem::start_catalog_reload() {
    auto fresh = std::make_shared<apps::Catalog>(apps::Catalog::load(files, *loaded));
    catalog_changed |= fresh->looks_different_from(*loaded);
    loaded = std::move(fresh);
}

void ModelSystem::start_app(std::string id, apps::Arguments arguments) {
    arguments.insert(arguments.begin(), "start " + id);
    requests.push_back(base::join(arguments, "|"));
}

std::optional<std::string> ModelSystem::app_started_as(uint64_t pid) {
    return launched.contains(pid) ? std::optional{launched.at(pid)} : std::nullopt;
}

KeyEvent key(KeyKind kind) {
    KeyEvent event{};
    event.kind = kind;
    return event;
}

KeyEvent character(char32_t typed) {
    KeyEvent event = key(KeyKind::Char);
    event.character = typed;
    return event;
}

KeyEvent function_key(uint8_t number) {
    KeyEvent event = key(KeyKind::Function);
    event.function = number;
    return event;
}

KeyEvent alt(KeyEvent key) {
    key.alt = true;
    return key;
}

KeyEvent desktop_key(uint8_t number, bool shift) {
    KeyEvent event = alt(character(U'0' + number));
    event.code = number + 1;
    event.shift = shift;
    return event;
}

Point centre(const Rect& rect) {
    return {rect.x + rect.w / 2, rect.y + rect.h / 2};
}

// A solid wallpaper is the quickest to paint.
DesktopTest::DesktopTest(Size screen) : desktop(system, screen, theme::Prefs::parse("wallpaper=solid:2")) {
    system.files.install("music", "name=Müzik\nicon=music\ndock=1\nsingle=1");
    system.files.install("notes", "name=Notlar\ndescription=Kış günlüğü\nicon=notes\ndock=2\naction=Yeni not | --new");
    system.files.install("clock", "name=Çalar saat");
    system.start_catalog_reload();
    system.pointer = centre(desktop.screen_rect());
    pass();
}

void DesktopTest::pass(uint64_t elapsed_ms) {
    system.now += elapsed_ms;
    desktop.handle_input();
    desktop.update(system.now);
}

void DesktopTest::settle() {
    for (int passes = 0; desktop.is_animating(); ++passes) {
        ASSERT_LT(passes, 200) << "the desktop never comes to rest";
        pass();
    }
}

void DesktopTest::move_to(Point point) {
    system.pointer = point;
    pass();
}

void DesktopTest::button(uint8_t held) {
    system.buttons = held;
    pass();
}

void DesktopTest::click(Point point, uint8_t which) {
    move_to(point);
    button(which);
    button(0);
}

void DesktopTest::drag(Point from, Point to) {
    move_to(from);
    button(PointerState::PRIMARY);
    move_to(to);
    button(0);
}

void DesktopTest::press(const KeyEvent& pressed) {
    system.keys.push_back(pressed);
    pass();
}

void DesktopTest::type(std::string_view text) {
    for (const char32_t typed : base::utf8::chars(text))
        press(typed == '\n' ? key(KeyKind::Enter) : character(typed));
}

void DesktopTest::set(std::string_view key, std::string_view value) {
    desktop.apply(control::parse(key, value).value());
    pass();
}

Texts DesktopTest::menu_at(Point point) {
    click(point, PointerState::SECONDARY);

    Texts labels;
    if (desktop.menu) {
        for (const menu::Item& item : desktop.menu->items)
            labels.push_back(item.label);
    }
    return labels;
}

void DesktopTest::choose(std::string_view label) {
    const auto& items = desktop.menu.value().items;
    const auto item = std::ranges::find(items, label, &menu::Item::label);
    ASSERT_NE(item, items.end()) << label;
    click(centre(desktop.menu->rows()[item - items.begin()]));
}

std::shared_ptr<Program> DesktopTest::open(std::string title, Size client) {
    auto program = std::make_shared<Program>();

    Window opened;
    opened.title = std::move(title);
    opened.pixels = Surface{client.w, client.h};
    opened.owner = desktop.next_window_id;
    opened.channel = program;
    program->id = desktop.add_window(std::move(opened));
    pass();
    return program;
}

} // namespace gui::test

void gfx::canvas::PrintTo(const Rect& rect, std::ostream* out) {
    *out << base::format("({}, {}, {}, {})", rect.x, rect.y, rect.w, rect.h);
}

void abi::PrintTo(const WindowEvent& event, std::ostream* out) {
    *out << base::format("kind {} ({}, {}) {} {:#x}", +event.kind, event.x, event.y, event.button, event.value);
}
