// The wizard between a scripted user and a scripted service. tests/system/test_setup.py has it on the real desktop.
#include <gtest/gtest.h>

#include "abi/window.h"
#include "apps/setup/account.h"
#include "apps/setup/setup.h"
#include "base/format.h"
#include "tests/support/fake_servers.h"
#include "tests/support/sandbox.h"
#include "user/src/fs.h"
#include "user/src/process.h"

namespace {

using namespace kovra;
using abi::WindowEvent;
using setup::Account;
using sys::Call;

WindowEvent key(uint32_t code) {
    return {.kind = abi::EVENT_KEY, .value = code};
}

WindowEvent click(int32_t x, int32_t y) {
    return {abi::EVENT_BUTTON_DOWN, x, y};
}

const WindowEvent ENTER = key(abi::key::ENTER);

class Wizard : public testing::Test {
protected:
    Wizard() { EXPECT_TRUE(kovra::fs::mkdir_all("/home/" + process::username())); }

    // Runs the wizard and returns what it asked of the system. When the events run out, its window is gone.
    std::vector<std::string> play(std::deque<WindowEvent> events, int expected_status, uint32_t screen_height = 1299) {
        std::vector<std::string> asked;
        host::INTERCEPT = [&](Call call, const sys::Words& words) -> std::optional<int64_t> {
            switch (call) {
            case Call::SysInfo: reinterpret_cast<abi::SysInfo*>(words[0])->screen_height = screen_height; return 0;
            case Call::WinCreate: asked.push_back(base::format("{}x{}", words[0], words[1])); return window;
            case Call::DesktopSet:
                asked.push_back(base::format("{}={}", host::text_at(words, 0), host::text_at(words, 2)));
                return 0;
            case Call::WinEvent:
                if (events.empty())
                    return std::to_underlying(Errno::BadDescriptor);
                *reinterpret_cast<WindowEvent*>(words[1]) = events.front();
                events.pop_front();
                return 1;
            default: return servers.answer(call, words);
            }
        };
        EXPECT_EQ(setup::run(), expected_status);
        EXPECT_TRUE(events.empty());

        const std::string marker = ecosystem::config_folder() + "/welcome";
        EXPECT_EQ(kovra::fs::read_text(marker).value_or("none"), expected_status == 0 ? "1\n" : "none");
        static_cast<void>(kovra::fs::remove(marker));
        host::INTERCEPT = [&](Call call, const sys::Words& words) { return servers.answer(call, words); };
        return asked;
    }

    void answer(int status, std::string_view body) {
        servers.scripts.push_back({base::format("HTTP/1.1 {} X\r\n\r\n{}", status, body)});
    }

    static Account filled_in(std::string address = "a@b") {
        Account account;
        account.fields[Account::EMAIL].input.text = address;
        account.fields[Account::PASSWORD].input.text = "pw";
        account.login([] {});
        return account;
    }

    support::Sandbox sandbox;
    support::FakeServers servers;
    int64_t window = 1;
};

TEST_F(Wizard, LeavesItsMarkerOnlyWhenTheUserEndsIt) {
    play({key(abi::key::ESCAPE)}, 0);
    play({{abi::EVENT_CLOSE}}, 0);
    play({ENTER, click(90, 560), click(90, 560)}, 0);                        // "Geri", then "Atla"
    play({ENTER, ENTER, ENTER, click(800, 560), ENTER, click(800, 560)}, 0); // "Şimdi değil", then "Bitir"
    play({ENTER}, 1);

    window = std::to_underlying(Errno::NoDevice);
    play({}, 1);
}

TEST_F(Wizard, DoublesItsLayoutOnALargeScreen) {
    for (const int32_t scale : {1, 2}) {
        const auto at = [&](int32_t x, int32_t y) { return click(x * scale, y * scale); };
        const auto asked = play({ENTER, at(462, 120), at(437, 269), at(450, 200), at(180, 350), ENTER, at(674, 124),
                                 at(673, 124), at(60, 440)},
                                1, 1298 + scale);
        EXPECT_EQ(asked, (std::vector<std::string>{scale == 1 ? "900x600" : "1800x1200", "dark=0", "dark=1", "accent=2",
                                                   "wallpaper=preset:3", "wallpaper=preset:8"}));
    }
}

TEST_F(Wizard, DrawsEveryPageInAWindowOfAnySize) {
    for (const int32_t side : {0, 16, 150, 1200})
        play({{abi::EVENT_RESIZED, side, side}, ENTER, ENTER, ENTER, key('a'), ENTER, ENTER}, 1);
}

TEST_F(Wizard, SendsTheAddressTidiedAndThePasswordAsTyped) {
    answer(401, "");
    play({ENTER, ENTER, ENTER, key(' '), key('A'), key(U'Ş'), key(abi::key::TAB), key(' '), key('P'), click(99, 170),
          key(' '), click(99, 300)},
         1);
    EXPECT_TRUE(servers.connections.at(0).sent.ends_with(
        R"j({"ekovraAddress":"aŞ","password":" P","clientName":"Kovra Panel (Kovra OS)"})j"));
}

TEST_F(Wizard, TellsWhyASignInFailed) {
    EXPECT_EQ(filled_in("  ").status->text, "E-Kovra adresini ve şifreyi girin.");

    const Account offline = filled_in();
    EXPECT_EQ(offline.status->text, "Kovra sunucularına ulaşılamıyor. Ağ bağlantısını kontrol edin.");
    EXPECT_EQ(offline.fields[Account::PASSWORD].input.text, "pw");

    answer(403, R"({"error":"UNKNOWN_DEVICE"})");
    answer(429, R"({"error":"ACCOUNT_LOCKED"})");
    EXPECT_EQ(filled_in().status->text, "Çok fazla başarısız deneme. Birkaç dakika sonra tekrar deneyin.");

    answer(200, "");
    answer(500, "");
    EXPECT_EQ(filled_in().status->text, "Sunucu hatası (500).");

    answer(200, "");
    answer(401, "");
    const Account disowned = filled_in();
    EXPECT_TRUE(disowned.shows_form() && !disowned.status);
}

TEST_F(Wizard, NeedsNoApprovalUnlessTheServiceAsksForOne) {
    answer(403, R"({"error":"UNKNOWN_DEVICE"})");
    answer(200, R"({"status":"OK"})");
    answer(200, R"({"current":{"ekovraAddress":"me"}})");
    const Account account = filled_in();
    EXPECT_EQ(account.signed_in_as, "me");
    EXPECT_EQ(account.fields[Account::PASSWORD].input.text, "");
}

TEST_F(Wizard, PollsUntilThereIsAVerdict) {
    const std::tuple<int, std::string_view, std::string_view> endings[]{
        {200, R"({"status":"DENIED"})", "Giriş isteği reddedildi."},
        {200, R"({"status":"EXPIRED"})", "Onay süresi doldu, tekrar deneyin."},
        {500, "", "Onay süresi doldu, tekrar deneyin."},
    };
    for (const auto& [status, body, text] : endings) {
        answer(403, R"({"error":"UNKNOWN_DEVICE"})");
        answer(200, R"({"status":"PENDING_APPROVAL","approvalId":"../a b\r\n?","fallbackCode":"12"})");
        Account account = filled_in();
        answer(200, R"({"status":"PENDING"})");
        answer(200, "[]");
        answer(status, body);

        for (int poll = 0; poll < 3; ++poll) {
            EXPECT_EQ(account.approval.value().fallback_code, "12");
            servers.uptime_ms += 2499;
            EXPECT_FALSE(account.poll_approval());
            servers.uptime_ms += 1;
            EXPECT_TRUE(account.poll_approval());
        }
        EXPECT_TRUE(
            servers.connections.back().sent.starts_with("GET /api/auth/login/approval/..%2Fa%20b%0D%0A%3F HTTP"));
        EXPECT_TRUE(account.shows_form());
        EXPECT_EQ(account.status->text, text);
    }
}

} // namespace
