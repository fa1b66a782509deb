// The sign-in form: its fields, layout and checks. Its drawing is in login_draw.cpp.
#include "gui/login.h"

#include "base/account_name.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "gui/metrics.h"
#include "log/log.h"

namespace gui::login {
namespace {

constexpr size_t MIN_PASSWORD_CHARACTERS = 4;

} // namespace

Login::Login(System& system) : system_(system) {
    const std::vector<std::string> accounts = system.account_names();
    setup_ = accounts.empty();

    // A new name takes no more than an account can have; one to sign in with takes any that may be typed.
    fields_.push_back({.input = {accounts.size() == 1 ? accounts.front() : ""},
                       .label = "Kullanıcı adı",
                       .name_limit = setup_ ? base::MAX_ACCOUNT_NAME_CHARACTERS : Field::MAX_CHARACTERS});
    fields_.push_back({.label = "Parola", .masked = true});
    if (setup_)
        fields_.push_back({.label = "Parola (tekrar)", .masked = true});

    focus_ = fields_[NAME].text().empty() ? NAME : PASSWORD;
    refresh_surroundings();
    if (setup_)
        log::serial("login: setup required\n");
    else
        log::serial("login: waiting\n");
}

LoginLayout Login::layout(Size screen) const {
    const int32_t pitch = scaled(54);
    const int32_t width = scaled(400);
    const int32_t content_height = scaled(252) + pitch * static_cast<int32_t>(fields_.size());
    const int32_t top = std::max(screen.h / 2 - content_height / 2 + scaled(60), panel_height());

    LoginLayout layout;
    layout.card = {screen.w / 2 - width / 2, top, width, content_height + scaled(56)};
    layout.avatar = scaled({-44, 28, 88, 88}).offset(screen.w / 2, top);

    Rect row{layout.card.x + scaled(28), top + scaled(190), width - scaled(56), scaled(42)};
    for (size_t index = 0; index < fields_.size(); ++index) {
        layout.fields.push_back(row);
        row.y += pitch;
    }
    layout.button = row.offset(0, scaled(8));
    layout.status_top = layout.button.bottom() + scaled(12);

    layout.power_buttons = {{
        {scaled({-304, -60, 140, 36}).offset(screen.w, screen.h), "Yeniden başlat", control::Action::Reboot},
        {scaled({-152, -60, 140, 36}).offset(screen.w, screen.h), "Kapat", control::Action::Shutdown},
    }};
    return layout;
}

Rect Login::card_area(Size screen) const {
    return layout(screen).card.inset(-scaled(30));
}

bool Login::key(const KeyEvent& key) {
    if (pending_)
        return false;

    Field& field = fields_[focus_];
    switch (key.kind) {
    case KeyKind::Char:
        if (base::unicode::is_control(key.character) || key.ctrl)
            return false;
        field.insert(key.character);
        break;
    case KeyKind::Enter:
        if (focus_ + 1 == fields_.size())
            submit();
        else if (!field.text().empty())
            ++focus_;
        break;
    case KeyKind::Backspace: field.erase_before(); break;
    case KeyKind::Escape:
        field.clear();
        status_.reset();
        break;
    case KeyKind::Delete: field.erase_after(); break;
    case KeyKind::Tab:
    case KeyKind::Down: focus_ = (focus_ + 1) % fields_.size(); break;
    case KeyKind::Up: focus_ = (focus_ + fields_.size() - 1) % fields_.size(); break;
    case KeyKind::Left: field.input.cursor = field.input.letter_before(field.at()); break;
    case KeyKind::Right: field.input.cursor = field.input.letter_after(field.at()); break;
    case KeyKind::Home: field.input.cursor = 0; break;
    case KeyKind::End: field.input.cursor.reset(); break;
    default: return false;
    }
    return true;
}

bool Login::click(Point point, Size screen) {
    const LoginLayout areas = layout(screen);
    for (size_t index = 0; index < fields_.size(); ++index) {
        if (areas.fields[index].contains(point.x, point.y)) {
            focus_ = index;
            return true;
        }
    }

    if (areas.button.contains(point.x, point.y)) {
        submit();
        return true;
    }

    for (const PowerButton& button : areas.power_buttons) {
        if (!pending_ && button.rect.contains(point.x, point.y))
            system_.start_action(button.action);
    }
    return false;
}

void Login::submit() {
    if (pending_)
        return;

    const std::string_view name = base::trim(fields_[NAME].text());
    if (name.empty())
        return fail("Kullanıcı adını yazın.", NAME);
    if (setup_ && !check_new_account(name))
        return;

    pending_ = system_.start_login_check({std::string{name}, fields_[PASSWORD].text(), setup_});
    if (!pending_)
        return fail("Giriş başlatılamadı.", PASSWORD);
    status_ = Status{setup_ ? "Hesap oluşturuluyor…" : "Giriş yapılıyor…"};
}

bool Login::check_new_account(std::string_view name) {
    if (!system_.is_valid_account_name(name)) {
        fail("Kullanıcı adı küçük harfle başlamalı; a-z, 0-9, _ ve - kullanılabilir.", NAME);
        return false;
    }
    if (fields_[PASSWORD].len() < MIN_PASSWORD_CHARACTERS) {
        fail("Parola en az 4 karakter olmalı.", PASSWORD);
        return false;
    }
    if (fields_[REPEAT].text() != fields_[PASSWORD].text()) {
        fields_[REPEAT].clear();
        fail("Parolalar eşleşmiyor.", REPEAT);
        return false;
    }
    return true;
}

void Login::fail(std::string_view text, size_t field) {
    status_ = Status{std::string{text}, true};
    focus_ = field;
}

Poll Login::poll() {
    const std::optional<LoginOutcome> outcome = pending_ ? system_.take_login_outcome() : std::nullopt;
    if (!outcome)
        return Poll::Unchanged;

    pending_ = false;
    if (outcome->has_value())
        return Poll::SignedIn;

    for (Field& field : fields_) {
        if (field.masked)
            field.clear();
    }
    fail(outcome->error(), PASSWORD);
    return Poll::Refused;
}

bool Login::refresh_surroundings() {
    std::optional<base::CivilTime> time = system_.local_time();
    if (time)
        time->second = 0;
    const bool us_layout = system_.keyboard().us_layout;

    const bool changed = time != time_ || us_layout != us_layout_;
    time_ = time;
    us_layout_ = us_layout;
    return changed;
}

} // namespace gui::login
