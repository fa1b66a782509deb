// Signing in and out.
#include "base/account_name.h"
#include "base/password.h"
#include "tests/host/gui/model.h"

namespace gui::test {
namespace {

using login::Login;

bool reddish(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > (pixel >> 8 & 0xFF) + 60;
}

struct SignIn : DesktopTest {
    void sign_out(Texts accounts) {
        system.accounts = std::move(accounts);
        set("action", "logout");
    }

    Texts fields() const {
        Texts texts;
        for (const login::Field& field : desktop.login->fields())
            texts.push_back(field.text());
        return texts;
    }

    // The rows below the button in which the card shows red text, counted in lines of the small font.
    int32_t error_lines_drawn() const {
        Surface screen{desktop.screen.w, desktop.screen.h};
        Canvas canvas = Canvas::over(screen);
        desktop.login->draw(canvas, desktop.wallpaper, desktop.screen);

        const login::LoginLayout layout = desktop.login->layout(desktop.screen);
        const int32_t line = fonts().small.line_height();
        int32_t lines = 0;
        for (int32_t top = layout.status_top; top + line <= layout.card.bottom(); top += line) {
            bool shown = false;
            for (int32_t y = top; y < top + line; ++y)
                shown |= std::ranges::any_of(canvas.span(y, layout.card.x, layout.card.right()), reddish);
            lines += shown;
        }
        return lines;
    }

    // Red pixels that the card shows inside a field.
    size_t red_in_field(size_t index) const {
        Surface screen{desktop.screen.w, desktop.screen.h};
        Canvas canvas = Canvas::over(screen);
        desktop.login->draw(canvas, desktop.wallpaper, desktop.screen);
        const Rect field = desktop.login->layout(desktop.screen).fields[index];
        size_t count = 0;
        for (int32_t y = field.y; y < field.bottom(); ++y)
            count += std::ranges::count_if(canvas.span(y, field.x, field.right()), reddish);
        return count;
    }

    void expect_error(std::string_view start, size_t focus) const {
        const login::Status status = desktop.login->status().value();
        EXPECT_TRUE(status.error && status.text.starts_with(start)) << status.text;
        EXPECT_EQ(desktop.login->focus(), focus);
    }
};

TEST_F(SignIn, TheFirstAccountIsCheckedBeforeItIsCreated) {
    sign_out({});
    click(centre(desktop.login->layout(desktop.screen).button));
    expect_error("Kullanıcı adını yazın.", Login::NAME);

    // The form takes no name longer than an account can have, rather than refusing its letters once it is typed.
    const std::string longest(base::MAX_ACCOUNT_NAME_CHARACTERS, 'a');
    type(longest + "b");
    EXPECT_EQ(fields()[Login::NAME], longest);
    EXPECT_GT(red_in_field(Login::NAME), 0);
    press(key(KeyKind::Escape));

    type("root\nçğş\nx\n");
    expect_error("Kullanıcı adı küçük harfle", Login::NAME);
    EXPECT_EQ(error_lines_drawn(), 2) << "a rule wider than the card goes on in a second line";
    press(key(KeyKind::Escape));
    type(" can \n\n\n");
    expect_error("Parola en az 4 karakter", Login::PASSWORD);
    type(" \n\n");
    expect_error("Parolalar eşleşmiyor.", Login::REPEAT);
    EXPECT_FALSE(system.credentials);

    type("çğş \n");
    ASSERT_TRUE(system.credentials && system.credentials->setup);
    EXPECT_EQ(system.credentials->name + "/" + system.credentials->password, "can/çğş ");
}

TEST_F(SignIn, WaitsForTheCheckAndForgetsAWrongPassword) {
    sign_out({"ayse"});
    type("wrong\nlost");
    click(centre(desktop.login->layout(desktop.screen).power_buttons[1].rect));
    EXPECT_EQ(fields(), (Texts{"ayse", "wrong"}));
    EXPECT_TRUE(system.actions.empty());

    system.login_outcome = std::unexpected("hatalı");
    pass();
    expect_error("hatalı", Login::PASSWORD);
    EXPECT_EQ(fields(), (Texts{"ayse", ""}));
    EXPECT_FALSE(system.user);

    type("right\n");
    system.login_outcome = LoginOutcome{};
    pass();
    EXPECT_TRUE(system.user && !desktop.login);
}

TEST_F(SignIn, FieldsAreEditedByCharacters) {
    sign_out({"ayse", "can"});
    type("aşçı");
    for (const KeyKind kind :
         {KeyKind::Left, KeyKind::Backspace, KeyKind::Home, KeyKind::Left, KeyKind::Delete, KeyKind::Right})
        press(key(kind));
    type("ğ\x01");
    press(key(KeyKind::Up));
    // A password is counted as the console counts it, so a Turkish passphrase made here signs in there too.
    std::string passphrase;
    for (size_t count = 0; count < base::MAX_PASSWORD_CHARACTERS + 10; ++count)
        passphrase += "ş";
    type(passphrase);

    EXPECT_EQ(fields()[Login::NAME], "şğı");
    EXPECT_EQ(fields()[Login::PASSWORD], passphrase.substr(0, 2 * base::MAX_PASSWORD_CHARACTERS));
}

// A name written with combining marks, as another system may hand it over, keeps each letter with its marks.
TEST_F(SignIn, ALetterAndItsMarksAreEditedAsOne) {
    sign_out({"ayse", "can"});
    type("as\u0327i\u0307k");
    for (const KeyKind kind : {KeyKind::Left, KeyKind::Backspace, KeyKind::Home, KeyKind::Right, KeyKind::Delete})
        press(key(kind));
    EXPECT_EQ(fields()[Login::NAME], "ak");
}

// A key that finds a field full is refused where the user sees it, and the check gets what the field holds: a Turkish
// passphrase of the whole limit, twice as many bytes, is neither cut nor let past it.
TEST_F(SignIn, AFullFieldSaysSoAndTheCheckGetsWhatItShows) {
    sign_out({"ayse", "can"});
    std::string name(login::Field::MAX_CHARACTERS - 1, 'a');
    type(name + "ş");
    EXPECT_EQ(red_in_field(Login::NAME), 0);
    KeyEvent one_more = key(KeyKind::Char);
    one_more.character = U'x';
    ASSERT_TRUE(desktop.login->key(one_more)) << "the card must be drawn again to show the refusal";
    EXPECT_EQ(fields()[Login::NAME], name + "ş");
    EXPECT_TRUE(desktop.login->fields()[Login::NAME].refused());
    EXPECT_GT(red_in_field(Login::NAME), 0);

    press(key(KeyKind::Left));
    EXPECT_GT(red_in_field(Login::NAME), 0) << "a move changes nothing in the text";
    press(key(KeyKind::Backspace));
    EXPECT_EQ(red_in_field(Login::NAME), 0);

    press(key(KeyKind::Tab));
    std::string passphrase;
    for (size_t count = 1; count < base::MAX_PASSWORD_CHARACTERS; ++count)
        passphrase += "ş";
    type(passphrase + "a");
    EXPECT_EQ(red_in_field(Login::PASSWORD), 0);
    type("ğ");
    EXPECT_GT(red_in_field(Login::PASSWORD), 0);

    type("\n");
    ASSERT_TRUE(system.credentials);
    EXPECT_EQ(system.credentials->password, passphrase + "a");
    EXPECT_EQ(system.credentials->password, fields()[Login::PASSWORD]);
}

TEST_F(SignIn, TheNextUserFindsNothingOfTheLast) {
    const desk::Listing private_files{"/home/ayse/Desktop", {{"diary.txt"}}};
    system.scan = private_files;
    const auto stubborn = open("ignores close requests");
    menu_at({900, 500});

    system.end_session();
    pass();
    EXPECT_TRUE(stubborn->closed && desktop.windows.empty() && !desktop.menu);

    press(key(KeyKind::Up));
    press(key(KeyKind::Escape));
    type("can\nsecret\n");
    system.login_outcome = LoginOutcome{};
    system.scan = private_files; // A scan that was slow to finish.
    pass();
    pass();
    EXPECT_EQ(system.user->name, "can");
    EXPECT_TRUE(desktop.desk.empty());
}

} // namespace
} // namespace gui::test
