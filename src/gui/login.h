// The sign-in screen, which is the form for the first account while there is none. Checking a password is slow, so the
// screen hands it to the system and polls for the outcome. Guarded by the desktop lock.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/password.h"
#include "base/text_input.h"
#include "base/utf8.h"
#include "gui/system.h"

namespace gui::login {

struct Field {
    // Of a name to sign in with; a password takes `base::MAX_PASSWORD_CHARACTERS`.
    static constexpr size_t MAX_CHARACTERS = 64;

    // Its text and cursor, in characters. It refuses a key past `limit` and remembers that it did, so that the card
    // shows it; nobody typing a long name or passphrase may believe that the field holds what he typed.
    base::TextInput input;

    // Shown while the text is empty.
    std::string_view label;

    bool masked = false;

    // A masked field takes a password, whose limit is that of every field that takes one.
    size_t name_limit = MAX_CHARACTERS;

    const std::string& text() const { return input.text; }
    size_t len() const { return input.length(); }
    size_t limit() const { return masked ? base::MAX_PASSWORD_CHARACTERS : name_limit; }
    size_t at() const { return input.caret(); }
    bool refused() const { return input.refused_past.has_value(); }

    // The offset of a character in the text.
    size_t byte(size_t character) const { return base::TextInput::byte(input.text, character); }

    void insert(char32_t character) { input.insert(base::utf8::encode(character), limit()); }
    // The letter before or after the caret, with its marks.
    void erase_before() { input.erase({input.letter_before(at()), at()}); }
    void erase_after() { input.erase({at(), input.letter_after(at())}); }
    void clear() { input = {}; }
};

struct PowerButton {
    Rect rect;
    std::string_view label;
    control::Action action;
};

struct LoginLayout {
    std::vector<Rect> fields;
    std::array<PowerButton, 2> power_buttons;
    Rect card;
    Rect avatar;
    Rect button;
    int32_t status_top;
};

struct Status {
    std::string text;
    bool error = false;
};

enum class Poll : uint8_t { Unchanged, Refused, SignedIn };

class Login {
public:
    enum FieldIndex : size_t { NAME, PASSWORD, REPEAT };

    explicit Login(System& system);

    LoginLayout layout(Size screen) const;

    // Everything that input or an outcome can change.
    Rect card_area(Size screen) const;

    // Both return whether the card may have changed.
    bool key(const KeyEvent& key);
    bool click(Point point, Size screen);

    Poll poll();

    // Reads the clock and the keyboard layout, and returns whether what the screen shows of them changed.
    // `draw` runs on several processors at once, so it must not ask the hardware itself.
    bool refresh_surroundings();

    void draw(Canvas& canvas, const Image& wallpaper, Size screen) const;

    const std::vector<Field>& fields() const { return fields_; }
    size_t focus() const { return focus_; }
    const std::optional<Status>& status() const { return status_; }

private:
    void submit();
    bool check_new_account(std::string_view name);
    void fail(std::string_view text, size_t field);

    void draw_clock(Canvas& canvas, Size screen) const;
    void draw_card(Canvas& canvas, const LoginLayout& layout) const;

    System& system_;
    std::vector<Field> fields_;
    std::optional<Status> status_;
    size_t focus_ = NAME;

    // A check is under way.
    bool pending_ = false;

    // No account existed, so this form creates the first.
    bool setup_ = false;

    // To the minute.
    std::optional<base::CivilTime> time_;
    bool us_layout_ = false;
};

} // namespace gui::login
