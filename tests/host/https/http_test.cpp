// The HTTP client against scripted servers.
#include <gtest/gtest.h>

#include "base/format.h"
#include "tests/support/fake_servers.h"
#include "user/src/net/http.h"
#include "user/src/net/tcp.h"

namespace {

using namespace kovra;
using namespace std::string_literals;
using Script = support::FakeServers::Script;

const std::string OK = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
const std::string CHUNKED = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nTransfer-Encoding: Chunked\r\n\r\n";
const std::string MALFORMED = "geçersiz HTTP yanıtı";
const std::string TOO_LARGE = "HTTP yanıtı çok büyük";
const std::string BAD_STATUS_LINE = "HTTP yanıtının durum satırı geçersiz";
const std::string FOLDED = "HTTP yanıtında katlanmış başlık satırı var";
const std::string BAD_HEADER = "HTTP yanıtında geçersiz başlık satırı var";
const std::string BAD_LENGTH = "HTTP yanıtının Content-Length değeri geçersiz";
const std::string BAD_CODING = "HTTP yanıtının aktarım kodlaması desteklenmiyor";
const std::string BAD_CHUNK_SIZE = "HTTP yanıtında geçersiz parça boyu";

std::string redirect(std::string_view location) {
    return base::format("HTTP/1.1 302 Found\r\nLocation: {}\r\nContent-Length: 0\r\n\r\n", location);
}

// Every caller states what it takes of an answer; these tests are of the framing, so they take all that the client
// would.
const net::BodyLimit ANY{net::MAX_BODY_BYTES, net::MAX_BODY_BYTES};

net::Request asking(std::string method, std::string url, net::Fields headers = {}, base::Bytes body = {}) {
    return {std::move(method), std::move(url), std::move(headers), body, 0, ANY};
}

// "STATUS body", or the error.
std::string fetch(const net::Request& request) {
    const auto response = net::request(request);
    return response ? base::format("{} {}", response->status, response->text()) : response.error();
}

std::string get(std::string url) {
    return fetch({.url = url, .limit = ANY});
}

TEST(Url, Splits) {
    const auto split = [](std::string_view text) {
        const auto url = net::Url::parse(text);
        return url ? base::format("{} {} {} {}", url->https, url->host, url->port, url->path) : url.error();
    };
    EXPECT_EQ(split("https://host"), "true host 443 /");
    EXPECT_EQ(split("http://host:+8080/a:b?c=1"), "false host 8080 /a:b?c=1");
    EXPECT_EQ(split("host/a"), "false host 80 /a");
    EXPECT_EQ(split("HTTPS://Host#top"), "true Host 443 /");
    EXPECT_EQ(split("http://[::1]:81/"), "false [::1] 81 /");
    EXPECT_EQ(split("http://[::1]"), "false [::1] 80 /");
    for (const std::string bad : {"", "https://", "http://host:/", "http://:80/", "host:70000", "host:8o",
                                  "http://user@host/", "http://host:80@other/", "ftp://host/", "http://[::1/"})
        EXPECT_EQ(split(bad), "geçersiz adres: " + bad);

    EXPECT_EQ(net::path_segment("a-1.b/ ?\r\n%ş"), "a-1.b%2F%20%3F%0D%0A%25%C5%9F");
    EXPECT_EQ(net::path_segment(".."), "%2E%2E");
    EXPECT_EQ(net::Ipv4{0xC0A8000F}.to_string(), "192.168.0.15");
}

TEST(Http, WritesRequests) {
    support::FakeServers servers;
    servers.most_per_call = 7;
    servers.scripts = {{OK}, {OK}, {OK}};

    get("http://one:8080/a?b=1");
    fetch(asking("POST", "two", {{"user-AGENT", "me"}, {"ACCEPT", "x"}}));
    fetch(asking("GET", "three", {{"X", "y"}}, base::as_bytes("body")));
    EXPECT_EQ(servers.connections[0].peer, "one:8080");
    EXPECT_EQ(servers.connections[0].sent, "GET /a?b=1 HTTP/1.1\r\nHost: one\r\nUser-Agent: KovraOS/0.1.0\r\n"
                                           "Accept: */*\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(servers.connections[1].sent, "POST / HTTP/1.1\r\nHost: two\r\nConnection: keep-alive\r\n"
                                           "user-AGENT: me\r\nACCEPT: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_TRUE(servers.connections[2].sent.ends_with("keep-alive\r\nX: y\r\nContent-Length: 4\r\n\r\nbody"));
    EXPECT_EQ(get("four"), "four: connection refused");
}

TEST(Http, RefusesWhatWouldChangeTheRequest) {
    support::FakeServers servers;
    servers.scripts = {{redirect("//ho st/a")}};

    for (const std::string url : {"ho\tst/", "ho st/", "host\r\nX: y/"})
        EXPECT_EQ(get(url), "geçersiz adres: " + url);
    EXPECT_EQ(fetch(asking("GET /other", "host")), "geçersiz adres: host");
    for (const auto& header : net::Fields{{"X", "a\r"}, {"X\n", "a"}, {"X", "a\0b"s}})
        EXPECT_EQ(fetch(asking("GET", "host", {header})), "geçersiz HTTP başlığı");
    EXPECT_TRUE(servers.connections.empty());

    EXPECT_EQ(get("host"), "geçersiz adres: http://ho st/a");
}

// The first address goes into the request line as a redirect's does: without its fragment and dot segments, and with
// the bytes that no address holds written as %XX, so that none of them can change the request's shape.
TEST(Http, SendsTheFirstAddressAsARedirectWouldBeSent) {
    const std::pair<std::string, std::string> cases[]{
        {"host/a\r\nX: y", "/a%0D%0AX:%20y"},
        {"host/a b?c d#e f", "/a%20b?c%20d"},
        {"host/\x7F", "/%7F"},
        {"host/ü", "/%C3%BC"},
        {"host/a/../../b/./c", "/b/c"},
        {"host#part", "/"},
        {"host?q", "/?q"},
        {"host/a/..", "/"},
    };
    for (const auto& [url, path] : cases) {
        SCOPED_TRACE(url);
        support::FakeServers servers;
        servers.scripts = {{OK}};
        EXPECT_EQ(get(url), "200 ok");
        EXPECT_TRUE(servers.connections[0].sent.starts_with(base::format("GET {} HTTP/1.1\r\nHost: host\r\n", path)))
            << servers.connections[0].sent;
    }
}

TEST(Http, ReadsResponsesHoweverTheyArrive) {
    struct Case {
        Script script;
        std::string outcome;
        bool kept = false;
        std::string method = "GET";
    };
    const Case cases[]{
        {{"HTTP/1.1 404 Not Found\r\ncontent-LENGTH:5\r\n\r\n12345"}, "404 12345", true},
        {{"HTTP/1.1 404 Not Found\r\ncontent-LENGTH:5\r\n\r\n12345678"}, "404 12345"},
        {{"HTTP/1.1 401\r\nContent-Length: 0\r\n\r\n"}, "401 ", true},
        {{"HTTP/1.0 599 \r\nContent-Length:\t0 \r\n\r\n"}, "599 "},
        {{"HTTP/1.1 204\r\n\r\n"}, "204 ", true},
        {{"HTTP/1.1 204\r\n\r\nextra"}, "204 "},
        {{"HTTP/1.1 304 Same\r\nContent-Length: 9\r\n\r\n"}, "304 ", true},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n"}, "200 ", true, "HEAD"},
        {{"HTTP/1.1 100 Go on\r\n\r\nHTTP/1.1 103 Hints\r\nLink: x\r\n\r\n" + OK}, "200 ok", true},
        {{"HTTP/1.1 101 Switching\r\n\r\n" + OK}, "101 "},
        {{"HTTP/1.1 200 OK\r\nConnection: Close\r\nContent-Length: 0\r\n\r\n"}, "200 "},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, "200 "},
        {{"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n"}, "200 ", true},
        {{"HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}, "200 "},

        {{CHUNKED + "4\r\nabcd\r\nA ;x=y\r\n\r\n34567890\r\n0\r\nTrailer: t\r\n\r\n"}, "200 abcd\r\n34567890", true},
        {{CHUNKED + "1\r\na\r\n0\r\n"}, "200 a"},
        {{CHUNKED + "1;x\ny\r\na\r\n0\r\n\r\n"}, BAD_CHUNK_SIZE},
        {{CHUNKED + "00000000000000001\r\na\r\n0\r\n\r\n"}, BAD_CHUNK_SIZE},
        {{CHUNKED + "1\r\na\r\n"}, MALFORMED},
        {{CHUNKED + "1\r\nab\r\n0\r\n\r\n"}, MALFORMED},
        {{CHUNKED + "1\r\na\n\r0\r\n\r\n"}, MALFORMED},
        {{CHUNKED + "5\r\nabc"}, MALFORMED},
        {{CHUNKED + "x\r\nabc\r\n0\r\n\r\n"}, BAD_CHUNK_SIZE},
        {{CHUNKED + "1\r\na\r\nffffffffffffffff\r\nabc"}, TOO_LARGE},
        {{CHUNKED + "1\r\na", Errno::ConnectionReset}, "connection reset by peer"},

        {{"HTTP/1.1 200 OK\r\n\r\nall", " of it"}, "200 all of it"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: \r\nContent-Length: 2\r\n\r\nokXX"}, "200 okXX"},
        {{"HTTP/1.1 200 OK\r\nTransfer-Encoding: ,\r\nContent-Length: 2\r\n\r\nok", "XX"}, "200 okXX"},
        {{"HTTP/1.1 200 OK\r\n\r\nall", Errno::ConnectionReset}, "200 all"},
        {{"HTTP/1.1 200 OK\r\n\r\nsome", Errno::WouldBlock}, "timed out (no data)"},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n123"}, MALFORMED},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 5\r\n\r\n12345"}, BAD_LENGTH},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2, 5\r\n\r\n12345"}, BAD_LENGTH},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\n12"}, "200 12", true},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 2 , 2\r\n\r\n12345"}, "200 12"},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551615\r\n\r\n"}, TOO_LARGE},

        {{}, "host: bağlantı kapandı"},
        {{Errno::WouldBlock}, "timed out (no data)"},
        {{"HTTP/1.1 200 OK\r\n"}, MALFORMED},
        {{"HTTP/1.1 100 Go on\r\n\r\n"}, MALFORMED},
        {{"HTTP/1.1", Errno::TimedOut}, "connection timed out"},
    };

    for (const size_t most_per_call : {SIZE_MAX, 1uz, 3uz}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(base::format("case {} in pieces of {}", &test - cases, most_per_call));
            support::FakeServers servers;
            servers.most_per_call = most_per_call;
            servers.scripts = {test.script};
            EXPECT_EQ(fetch(asking(test.method, "host")), test.outcome);
            EXPECT_EQ(servers.connections[0].open, test.kept);
        }
    }
}

// Each is read one way by one reader and another way by the next, so that a peer could make one response pass for
// another, or a second one hide in the first.
TEST(Http, RefusesResponsesThatCouldBeReadTwoWays) {
    const std::pair<std::string, std::string> cases[]{
        {"HTTP/2 200 OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1 20 OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1 2000 OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1  200 OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1 +200 OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1 200OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1 099 Early\r\n\r\n", BAD_STATUS_LINE},
        {"http/1.1 200 OK\r\n\r\n", BAD_STATUS_LINE},
        {"ICY 200 OK\r\n\r\n", BAD_STATUS_LINE},
        {"HTTP/1.1 302 Found\r\nX: a\r\n Location: /elsewhere\r\nContent-Length: 0\r\n\r\n", FOLDED},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX: a\r\n\tb\r\n\r\nok", FOLDED},
        {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nok", BAD_LENGTH},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", BAD_LENGTH},
        {"HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nok", BAD_LENGTH},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2 3\r\n\r\nok", BAD_LENGTH},
        {"HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nok", BAD_LENGTH},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nok", BAD_LENGTH},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nok", BAD_CODING},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n2\r\nok\r\n0\r\n\r\n", BAD_CODING},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", BAD_CODING},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunkedx\r\n\r\n0\r\n\r\n", BAD_CODING},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\ntransfer-encoding: CHUNKED\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         BAD_CODING},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", BAD_CODING},
        {"HTTP/1.1 200 OK\r\ntransfer-encoding: CHUNKED\r\n\r\n2\r\nok\r\n0\r\n\r\n", "200 ok"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\nContent-Length: 11\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length : 2\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 302 Found\r\nLocation\t: /b\r\nContent-Length: 2\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nno colon\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n: no name\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX(y): z\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length:2\r\nX-Empty:\r\nX~y: a: b\r\n\r\nok", "200 ok"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX: a\0b\r\n\r\nok"s, BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX: a\x01b\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX: a\rb\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX: a\x7F\r\n\r\nok", BAD_HEADER},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX: a\tb \xC3\xBC\r\n\r\nok", "200 ok"},
        {CHUNKED + "2\r\nok\r\n0\r\nno colon\r\n\r\n", BAD_HEADER},
        {CHUNKED + "2\r\nok\r\n0\r\nX: a\0\r\n\r\n"s, BAD_HEADER},
        {CHUNKED + "2\r\nok\r\n0\r\nX: a\r\n\r\n", "200 ok"},
        {CHUNKED + "+2\r\nok\r\n0\r\n\r\n", BAD_CHUNK_SIZE},
        {CHUNKED + "-2\r\nok\r\n0\r\n\r\n", BAD_CHUNK_SIZE},
        {CHUNKED + " 2\r\nok\r\n0\r\n\r\n", BAD_CHUNK_SIZE},
        {CHUNKED + "2 \r\nok\r\n0\r\n\r\n", BAD_CHUNK_SIZE},
        {CHUNKED + "1 1\r\nok\r\n0\r\n\r\n", BAD_CHUNK_SIZE},
        {CHUNKED + "0x2\r\nok\r\n0\r\n\r\n", BAD_CHUNK_SIZE},
        {CHUNKED + "2\t;x\r\nok\r\n0\r\n\r\n", "200 ok"},
    };
    for (const auto& [response, outcome] : cases) {
        SCOPED_TRACE(response);
        support::FakeServers servers;
        servers.scripts = {{response}};
        EXPECT_EQ(get("host"), outcome);
        EXPECT_EQ(servers.connections[0].open, outcome == "200 ok");
    }
}

TEST(Http, GivesUpOnEndlessHeads) {
    support::FakeServers servers;
    servers.scripts = {Script(9000, "X: filler\r\n"), Script(9000, "HTTP/1.1 100 Go on\r\n\r\n")};
    EXPECT_EQ(get("host"), TOO_LARGE);
    EXPECT_EQ(get("host"), TOO_LARGE);
}

// A server that sends a byte every 29 s never lets one receive time out, so only the deadline of the whole request ends
// it: a minute, or a second more for each 64 KiB that the caller expects.
TEST(Http, EndsARequestAtItsDeadlineHoweverSlowlyTheServerSends) {
    struct Case {
        std::string url;
        uint64_t expected_bytes;
        std::string outcome;
        std::vector<uint64_t> waits; // the time-out of each call to connect or to receive
    };
    const Case cases[]{
        {"host", 0, "host: süre doldu, istek 60 saniyede bitmedi", {10'000, 30'000, 30'000, 2'000}},
        {"host",
         60 * 64 * 1024,
         "host: süre doldu, istek 120 saniyede bitmedi",
         {10'000, 30'000, 30'000, 30'000, 30'000, 4'000}},
        {"https://host", 0, "host: süre doldu, istek 60 saniyede bitmedi", {10'000, 30'000, 30'000, 2'000}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.url);
        support::FakeServers servers;
        servers.most_per_call = 1;
        servers.scripts = {{"HTTP/1.1 200 OK\r\n\r\n" + std::string(100, '\x16')}};
        servers.uptime_ms = 1'000;

        std::vector<uint64_t> waits;
        host::INTERCEPT = [&](sys::Call call, const sys::Words& words) {
            if (call == sys::Call::Connect || call == sys::Call::Recv) {
                waits.push_back(words[call == sys::Call::Connect ? 2 : 3]);
                servers.uptime_ms += call == sys::Call::Recv ? 29'000 : 0;
            }
            return servers.answer(call, words);
        };
        EXPECT_EQ(fetch({.url = test.url, .expected_bytes = test.expected_bytes, .limit = ANY}), test.outcome);
        EXPECT_EQ(waits, test.waits);
        EXPECT_FALSE(servers.connections[0].open);
    }
}

// A caller that knows how long the body is to be reads no more than that, however the server frames the rest. Of an
// error it reads what it shows, and leaves the rest unread on a connection that is closed.
TEST(Http, StopsReadingABodyAtTheMostTheCallerTakes) {
    const std::string flood(16 * 1024, 'x');
    const std::string error = "HTTP/1.1 500 Oops\r\n";
    struct Case {
        Script script;
        std::string outcome;
        bool cut = false;
        bool kept = false;
    };
    const Case cases[]{
        {{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd"}, "200 abcd", false, true},
        {{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n"}, TOO_LARGE},
        {{"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", "de"}, TOO_LARGE},
        {{CHUNKED, "3\r\nabc\r\n", "2\r\nde\r\n"}, TOO_LARGE},
        {{CHUNKED, "3\r\nabc\r\n", "1\r\nd\r\n0\r\n\r\n"}, "200 abcd", false, true},
        {{error + "Content-Length: 104857600\r\n\r\nab", "cd"}, "500 abc", true},
        {{error + "Content-Length: 3\r\n\r\nabc"}, "500 abc", false, true},
        {{error + "Connection: close\r\n\r\na", "bcd"}, "500 abc", true},
        {{error + "Transfer-Encoding: chunked\r\n\r\n", "2\r\nab\r\n", "2\r\ncd\r\n"}, "500 abc", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::get<std::string>(test.script.back()));
        support::FakeServers servers;
        servers.scripts = {test.script};
        for (int piece = 0; piece < 100; ++piece)
            servers.scripts.front().push_back(flood);

        const auto response = net::request({.url = "host", .expected_bytes = 4, .limit = {4, 3}});
        EXPECT_EQ(response ? base::format("{} {}", response->status, response->text()) : response.error(),
                  test.outcome);
        EXPECT_EQ(response && response->cut, test.cut);
        if (!response || response->cut)
            EXPECT_GE(servers.connections[0].script.size(), 100u);
        EXPECT_EQ(servers.connections[0].open, test.kept);
    }
}

TEST(Pool, ReusesAConnectionForLessThanTenSeconds) {
    support::FakeServers servers;
    servers.scripts = {{OK, OK, OK, OK}, {OK}};

    for (const uint64_t now : {5000, 4000, 13'999}) {
        servers.uptime_ms = now;
        EXPECT_EQ(get("host"), "200 ok");
    }
    EXPECT_EQ(servers.connections.size(), 1);

    servers.uptime_ms += 10'000;
    EXPECT_EQ(get("host"), "200 ok");
    EXPECT_EQ(servers.connections.size(), 2);
    EXPECT_FALSE(servers.connections[0].open);
}

// What follows an answer's framing is no part of it, nor the start of the next answer: curl closes such a connection
// too ("Excess found"). Only one that ended exactly where its framing said goes back to the pool.
TEST(Pool, KeepsOnlyAConnectionWhoseAnswerEndedWhereItsFramingSaid) {
    const std::string next = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext";
    for (const std::string& first : {OK + next, CHUNKED + "2\r\nok\r\n0\r\n\r\n" + next}) {
        SCOPED_TRACE(first);
        support::FakeServers servers;
        servers.scripts = {{first, next}, {OK}};
        EXPECT_EQ(get("host"), "200 ok");
        EXPECT_EQ(get("host"), "200 ok");
        EXPECT_EQ(servers.connections.size(), 2);
        EXPECT_FALSE(servers.connections[0].open);
    }
}

TEST(Pool, KeepsSixAndTellsOriginsApart) {
    support::FakeServers servers;
    servers.scripts.assign(8, {OK, OK});
    for (const char* url : {"a:1", "a:2", "a:3", "b:1", "b:2", "b:3", "c:1"})
        get(url);
    for (const auto& connection : servers.connections)
        EXPECT_EQ(connection.open, connection.peer != "a:1");

    EXPECT_EQ(get("b:2"), "200 ok");
    EXPECT_EQ(servers.connections.size(), 7);
    EXPECT_TRUE(get("https://c:1").starts_with("c: TLS: "));
}

// Only a connection that the server closed before one byte of the answer is replaced, and only for a request that
// may be sent twice: silence or a broken answer is the answer, and a POST might have been carried out.
TEST(Pool, RetriesOnlyARepeatableRequestOnAConnectionClosedUnanswered) {
    struct Case {
        Script first; // the pooled connection's script after its first answer
        std::string method;
        std::string outcome;
        size_t connections;
    };
    const Case cases[]{
        {{}, "GET", "200 ok", 2},
        {{Errno::ConnectionReset}, "HEAD", "200 ", 2},
        {{"HTTP/1.1 2"}, "GET", MALFORMED, 1},
        {{Errno::WouldBlock}, "GET", "timed out (no data)", 1},
        {{}, "POST", "host: bağlantı kapandı", 1},
        {{Errno::ConnectionReset}, "POST", "host: bağlantı kapandı", 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(base::format("{} after {}", test.method, &test - cases));
        support::FakeServers servers;
        servers.scripts = {test.first, {OK}};
        servers.scripts[0].push_front(OK);
        EXPECT_EQ(get("host"), "200 ok");
        EXPECT_EQ(fetch(asking(test.method, "host")), test.outcome);
        EXPECT_EQ(servers.connections.size(), test.connections);
    }
}

TEST(Redirects, AreFollowedFiveTimesAndOnlyByGet) {
    support::FakeServers servers;
    servers.scripts = {Script(5, redirect("/next")), Script(7, redirect("/next")), {redirect("/next")}};
    servers.scripts[0].push_back(OK);

    EXPECT_EQ(net::request({.url = "five/start", .limit = ANY}).value().url, "http://five:80/next");
    EXPECT_EQ(get("six"), "çok fazla yönlendirme");
    EXPECT_EQ(servers.connections[1].script.size(), 1);
    EXPECT_EQ(fetch(asking("POST", "post")), "302 ");
}

// The examples of RFC 3986 (5.4) against its base, and what a server may write raw.
TEST(Redirects, ResolveTheLocationAgainstTheAddress) {
    const net::Url base = net::Url::parse("http://a/b/c/d;p?q").value();
    const std::pair<std::string_view, std::string_view> cases[]{
        {"g", "/b/c/g"},
        {"./g", "/b/c/g"},
        {"g/", "/b/c/g/"},
        {"/g", "/g"},
        {"?y", "/b/c/d;p?y"},
        {"g?y", "/b/c/g?y"},
        {"#s", "/b/c/d;p?q"},
        {"g#s", "/b/c/g"},
        {";x", "/b/c/;x"},
        {"", "/b/c/d;p?q"},
        {".", "/b/c/"},
        {"./", "/b/c/"},
        {"..", "/b/"},
        {"../", "/b/"},
        {"../g", "/b/g"},
        {"../..", "/"},
        {"../../g", "/g"},
        {"../../../g", "/g"},
        {"/./g", "/g"},
        {"/../g", "/g"},
        {"g.", "/b/c/g."},
        {".g", "/b/c/.g"},
        {"..g", "/b/c/..g"},
        {"./../g", "/b/g"},
        {"./g/.", "/b/c/g/"},
        {"g/./h", "/b/c/g/h"},
        {"g/../h", "/b/c/h"},
        {"g;x=1/../y", "/b/c/y"},
        {"g?y/./x", "/b/c/g?y/./x"},
        {"g#s/../x", "/b/c/g"},
        {"/ü", "/%C3%BC"},
        {"/a b?c d", "/a%20b?c%20d"},
        {"/%41\"<>", "/%41%22%3C%3E"},
    };
    for (const auto& [location, path] : cases)
        EXPECT_EQ(base.redirected_to(location), base::format("http://a:80{}", path)) << location;

    EXPECT_EQ(base.redirected_to("//g"), "http://g/");
    EXPECT_EQ(base.redirected_to("//host:9/x"), "http://host:9/x");
    EXPECT_EQ(base.redirected_to("HTTPS://h/x/../y"), "https://h/y");
    EXPECT_EQ(base.redirected_to("httpx"), "http://a:80/b/c/httpx");
    EXPECT_EQ(base.redirected_to("g:h"), "g:h");
    EXPECT_FALSE(net::Url::parse(base.redirected_to("g:h")));
}

TEST(Redirects, LeaveCredentialsAtTheirOrigin) {
    for (const char* elsewhere : {"http://other/", "http://home:81/"}) {
        support::FakeServers servers;
        servers.scripts = {{redirect("/within"), redirect(elsewhere), OK}, {redirect("http://home/back")}};
        EXPECT_EQ(fetch(asking("GET", "home", {{"COOKIE", "secret"}, {"Authorization", "secret"}, {"X", "kept"}})),
                  "200 ok");

        const std::string& at_home = servers.connections[0].sent;
        EXPECT_NE(at_home.find("secret", at_home.find("/within")), at_home.npos);
        EXPECT_EQ(at_home.find("secret", at_home.find("/back")), at_home.npos);
        EXPECT_FALSE(servers.connections[1].sent.contains("secret"));
        EXPECT_TRUE(servers.connections[1].sent.contains("X: kept"));
    }
    EXPECT_FALSE(net::Url::parse("https://home:1")->same_origin(*net::Url::parse("http://home:1")));
}

TEST(Tls, NeedsRandomBytes) {
    support::FakeServers servers;
    servers.scripts = {{}};
    host::INTERCEPT = [&](sys::Call call, const sys::Words& words) {
        return call == sys::Call::Random ? std::to_underlying(Errno::NoSuchCall) : servers.answer(call, words);
    };
    EXPECT_EQ(get("https://host"), "host: TLS: bağlantı hatası");
    EXPECT_EQ(servers.connections[0].sent, "");
}

// A clock that reads a time before this system was made cannot judge a certificate's dates, so the user is told to
// set it, and the server hears nothing.
TEST(Tls, SaysTheClockIsWrongWhenItCannotBeRight) {
    for (const int64_t wrong : {0, 315'532'800, 1'600'000'000}) {
        support::FakeServers servers;
        servers.scripts = {{}};
        host::INTERCEPT = [&](sys::Call call, const sys::Words& words) {
            return call == sys::Call::Time ? std::optional(wrong) : servers.answer(call, words);
        };
        EXPECT_EQ(get("https://host"), "host: TLS: sistem saati yanlış, sertifikalar denetlenemiyor (saati düzeltin)");
        EXPECT_EQ(servers.connections[0].sent, "");
    }
}

} // namespace
