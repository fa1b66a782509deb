#include "loader/menu.h"

namespace loader::menu {
namespace {

constexpr Entry ENTRIES[] = {
    {u"Kovra OS", u"\\boot\\kovra_os", nullptr},
    {u"Metin konsolu", u"\\boot\\kovra_os", "console"},
    {u"Kurtarma", u"\\boot\\kovra_os", "recovery"},
    {u"Önceki sürüm", u"\\boot\\kovra_os.old", nullptr},
};
constexpr size_t PREVIOUS_VERSION = 3;

enum class Style : size_t { Plain = 0x07, Heading = 0x0B, Error = 0x0C, Selected = 0x70 };

constexpr size_t LEFT = 22;
constexpr size_t WIDTH = 36;
constexpr size_t HEADING_ROW = 6;
constexpr size_t FIRST_ENTRY_ROW = 8;
constexpr size_t HINT_ROW = 13;
constexpr size_t STATUS_ROW = 15;

constexpr uint32_t POLLS_PER_SECOND = 50;
constexpr size_t POLL_US = 1'000'000 / POLLS_PER_SECOND;

uefi::TextOutput* screen() {
    return firmware::SYSTEM->console_out;
}

class Line {
public:
    Line& operator<<(const char16_t* text) {
        while (*text)
            put(*text++);
        return *this;
    }

    Line& operator<<(size_t number) {
        if (number >= 10)
            *this << number / 10;
        put(u'0' + number % 10);
        return *this;
    }

    void show(size_t row, Style style) {
        while (length_ < WIDTH)
            put(u' ');
        screen()->set_cursor_position(screen(), LEFT, row);
        screen()->set_attribute(screen(), static_cast<size_t>(style));
        firmware::print(text_);
        screen()->set_attribute(screen(), static_cast<size_t>(Style::Plain));
    }

private:
    static constexpr size_t CAPACITY = 79 - LEFT;

    void put(char16_t character) {
        if (length_ < CAPACITY)
            text_[length_++] = character;
    }

    char16_t text_[CAPACITY + 1] = {};
    size_t length_ = 0;
};

class Menu {
public:
    Menu() : count_(PREVIOUS_VERSION + firmware::file_exists(ENTRIES[PREVIOUS_VERSION].kernel)) {
        screen()->enable_cursor(screen(), false);
        screen()->clear_screen(screen());
        (Line{} << u"Kovra OS önyükleyici").show(HEADING_ROW, Style::Heading);
        show_entries();
        (Line{} << u"Oklarla seç, Enter ile devam et.").show(HINT_ROW, Style::Plain);
    }

    ~Menu() { screen()->clear_screen(screen()); }

    // Counts down until the first key; without a countdown it waits for ever.
    const Entry& run(uint32_t seconds) {
        uint64_t polls_left = uint64_t{seconds} * POLLS_PER_SECOND;
        for (uefi::TextInput* keyboard = firmware::SYSTEM->console_in;; firmware::services().stall(POLL_US)) {
            if (uefi::Key key; keyboard->read_key_stroke(keyboard, &key) == uefi::SUCCESS) {
                if (polls_left > 0)
                    Line{}.show(STATUS_ROW, Style::Plain);
                polls_left = 0;
                if (confirms(key))
                    return ENTRIES[selected_];
            } else if (polls_left > 0) {
                if (polls_left % POLLS_PER_SECOND == 0)
                    (Line{} << u"Kalan süre: " << polls_left / POLLS_PER_SECOND).show(STATUS_ROW, Style::Plain);
                if (--polls_left == 0)
                    return ENTRIES[selected_];
            }
        }
    }

private:
    bool confirms(uefi::Key key) {
        if (const size_t numbered = key.character - u'1'; numbered < count_) {
            selected_ = numbered;
            return true;
        }
        if (key.scan_code == uefi::Key::UP)
            selected_ = (selected_ + count_ - 1) % count_;
        if (key.scan_code == uefi::Key::DOWN)
            selected_ = (selected_ + 1) % count_;
        show_entries();
        return key.character == u'\r';
    }

    void show_entries() const {
        for (size_t index = 0; index < count_; ++index) {
            (Line{} << u" " << index + 1 << u"  " << ENTRIES[index].title)
                .show(FIRST_ENTRY_ROW + index, index == selected_ ? Style::Selected : Style::Plain);
        }
    }

    size_t count_;
    size_t selected_ = 0;
};

} // namespace

const Entry& choose_within(uint32_t seconds) {
    return seconds == 0 ? ENTRIES[0] : Menu{}.run(seconds);
}

const Entry& choose_after(const Entry& failed, Failure failure) {
    Menu menu;
    (Line{} << failed.kernel << u": " << failure).show(STATUS_ROW, Style::Error);
    return menu.run(0);
}

} // namespace loader::menu
