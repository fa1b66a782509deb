// The online service's client: its cookie jar, its session file and its errors.
#include <gtest/gtest.h>

#include "base/format.h"
#include "tests/support/fake_servers.h"
#include "tests/support/sandbox.h"
#include "user/src/ecosystem.h"
#include "user/src/fs.h"
#include "user/src/process.h"

namespace {

using namespace kovra;
using ecosystem::Client;

class Ecosystem : public testing::Test {
protected:
    Ecosystem() { EXPECT_TRUE(kovra::fs::mkdir_all("/home/" + process::username())); }

    // What the next connection is answered.
    void answer(std::string_view status, std::string_view headers = "", std::string_view body = "") {
        servers.scripts.push_back({base::format("HTTP/1.1 {}\r\n{}\r\n{}", status, headers, body)});
    }

    static std::string saved() { return kovra::fs::read_text(ecosystem::session_path()).value_or("no file"); }

    support::Sandbox sandbox;
    support::FakeServers servers;
    Client client;
};

TEST_F(Ecosystem, KeepsTheSessionInAPrivateFile) {
    answer("200 OK");
    EXPECT_TRUE(client.send("GET", "/auth/me"));
    EXPECT_FALSE(servers.connections[0].sent.contains("Cookie"));
    EXPECT_EQ(saved(), "no file");

    client.cookies = {{"a", "1"}, {"c", "3"}, {"gone", "x"}};
    answer("200 OK", "Set-Cookie: a=2; Path=/\r\nset-cookie: gone=; Max-Age=0\r\nSet-Cookie: junk; x=y\r\n"
                     "Set-Cookie: kovra_session = s=1 \r\n");
    EXPECT_TRUE(client.send("GET", "/auth/me"));
    EXPECT_EQ(saved(), "c=3\na=2\nkovra_session=s=1\n");
    EXPECT_EQ(kovra::fs::stat(ecosystem::session_path())->mode, 0600);

    answer("401");
    EXPECT_EQ(Client::load().send("POST", "/x", ecosystem::Body::json("{}")).error().status, 401);
    EXPECT_EQ(servers.connections[2].sent,
              "POST /api/x HTTP/1.1\r\nHost: service.test\r\nUser-Agent: KovraOS/0.1.0\r\nConnection: keep-alive\r\n"
              "Accept: application/json\r\nCookie: c=3; a=2; kovra_session=s=1\r\nContent-Type: application/json\r\n"
              "Content-Length: 2\r\n\r\n{}");
    EXPECT_EQ(saved(), "c=3\na=2\n");
}

TEST_F(Ecosystem, LoadsWhatItCanUse) {
    ecosystem::make_config_folder();
    ASSERT_TRUE(kovra::fs::write(ecosystem::session_path(), "a=1=2\r\n=x\njunk\n\nb=\r1"));
    EXPECT_EQ(Client::load().cookies, (net::Fields{{"a", "1=2"}, {"", "x"}}));
}

// Fifty cookies of up to 4 KiB each, as a browser keeps; the oldest make room.
TEST_F(Ecosystem, KeepsTheJarWithinBounds) {
    std::string many;
    for (int count = 0; count < 60; ++count)
        base::append(many, "Set-Cookie: c{}=v\r\n", count);
    answer("200 OK", many + "Set-Cookie: huge=" + std::string(4096, 'x') + "\r\n");
    EXPECT_TRUE(client.send("GET", "/"));
    EXPECT_EQ(client.cookies.size(), 50);
    EXPECT_EQ(client.cookies.front().first, "c10");
    EXPECT_EQ(client.cookies.back().first, "c59");
    EXPECT_EQ(Client::load().cookies, client.cookies);
}

TEST_F(Ecosystem, WritesNoCookieThatOthersCouldRead) {
    host::INTERCEPT = [&](sys::Call call, const sys::Words& words) {
        return call == sys::Call::Chmod ? std::to_underlying(Errno::Io) : servers.answer(call, words);
    };
    answer("200 OK", "Set-Cookie: kovra_session=secret\r\n");
    EXPECT_TRUE(client.send("GET", "/"));
    EXPECT_EQ(saved(), "");
    EXPECT_EQ(client.cookies.size(), 1);
}

TEST_F(Ecosystem, GivesStrangersNoSayInTheSession) {
    client.cookies = {{"kovra_session", "ours"}};
    answer("302 Found", "Location: http://stranger.test/\r\nSet-Cookie: dropped=1\r\n");
    answer("401 No", "Set-Cookie: planted=1\r\n");
    EXPECT_FALSE(client.send("GET", "/auth/me"));
    EXPECT_EQ(client.cookies, (net::Fields{{"kovra_session", "ours"}}));
    EXPECT_EQ(saved(), "no file");
}

TEST_F(Ecosystem, TellsErrorsInTheUsersWords) {
    const std::array<std::string_view, 3> cases[]{
        {"401 No", R"({"error":"INVALID_CREDENTIALS","message":"no"})", "E-Kovra adresi veya şifre hatalı."},
        {"500 Oh", R"({"error":"X","message":"Bakım"})", "Bakım"},
        {"400 Oh", R"({"error":7,"message":[]})", "Sunucu hatası (400)."},
        {"503 Oh", "<html>", "Sunucu hatası (503)."},
        {"OK", "{}", "Kovra sunucularına ulaşılamıyor. Ağ bağlantısını kontrol edin."},
    };
    for (const auto& [status, body, text] : cases) {
        answer(status, "", body);
        EXPECT_EQ(client.send("GET", "/").error().text(), text);
    }

    const ecosystem::ApiError offline = client.send("GET", "/").error();
    EXPECT_EQ(offline.message, "service.test: connection refused");
    EXPECT_EQ(offline.text(), "Kovra sunucularına ulaşılamıyor. Ağ bağlantısını kontrol edin.");

    answer("399 Fine", "", "ok");
    EXPECT_TRUE(client.send("GET", "/").value().as<json::Null>());
}

// An answer is read as far as the service's answers may go: an error's as far as its message can be, and another one
// not past a megabyte.
TEST_F(Ecosystem, ReadsNoAnswerPastWhatItCanUse) {
    const std::string message = R"({"error":"X","message":"Bakım"})";
    const std::string huge = "Content-Length: 104857600\r\n";
    answer("500 Oh", huge, message + std::string(2 * ecosystem::ANSWER_LIMIT.error_shown, ' '));
    EXPECT_EQ(client.send("GET", "/").error().text(), "Bakım");
    answer("500 Oh", "", std::string(ecosystem::ANSWER_LIMIT.error_shown, ' ') + message);
    EXPECT_EQ(client.send("GET", "/").error().text(), "Sunucu hatası (500).");
    answer("200 OK", huge, "{}");
    EXPECT_EQ(client.send("GET", "/").error().message, "HTTP yanıtı çok büyük");
}

} // namespace
