#include "base/format.h"
#include "base/text.h"
#include "tests/host/services/device.h"
#include "user/src/bin/kovra_agent/commands.h"
#include "user/src/bin/kovra_agent/service.h"
#include "user/src/fs.h"
#include "user/src/repository.h"

namespace {

using kovra_agent::CONFIG_PATH;

constexpr std::string_view REGISTRY = "/var/verid/installed";

class Agent : public Device {
protected:
    int agent(std::initializer_list<std::string_view> words) { return run(kovra_agent::main, words); }

    int pass_with_queue(std::string_view queue, std::initializer_list<int> result_statuses = {}) {
        put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=secret");
        servers.connections.clear();
        answer(200);
        answer(200, queue);
        for (const int status : result_statuses)
            answer(status, "no");
        return agent({"once"});
    }

    // It notes its arguments in /runs, and fails for the package "bad".
    static void install_package_manager() {
        put("/bin/verid", base::format("#!/bin/sh\necho \"$*\" >> '{}/runs'\n[ \"$2\" != bad ]\n", kovra::host::ROOT));
        ASSERT_TRUE(kovra::fs::chmod("/bin/verid", 0755));
    }
};

TEST_F(Agent, PairsAndUnpairs) {
    put("/etc/hostname", "");
    uid = 1000;
    EXPECT_EQ(agent({"pair", "secret"}), 1);
    EXPECT_FALSE(kovra::fs::exists("/etc/kovra-agent"));
    EXPECT_EQ(agent({"once"}), 1);
    EXPECT_EQ(agent({"run"}), 1);
    EXPECT_EQ(agent({}), 1);

    uid = 0;
    answer(401, "who?");
    EXPECT_EQ(agent({"pair", "secret"}), 2);
    EXPECT_EQ(output, "kovra-agent: cihaz eşleştirildi\nkovra-agent: HTTP 401 who?\n");
    EXPECT_TRUE(servers.connections[0].sent.contains("\r\nAuthorization: Bearer secret\r\n"));
    EXPECT_EQ(kovra::fs::stat(CONFIG_PATH)->mode, 0600u);

    for (const auto* unusable : {" ", "a\nKOVRA_API_BASE=b"})
        EXPECT_EQ(agent({"pair", unusable}), 1);
    EXPECT_EQ(get(CONFIG_PATH), "KOVRA_AGENT_TOKEN=secret\nKOVRA_API_BASE=http://service.test/api\n");

    // A token that stays must not be reported gone: the service would go on hearing from the device.
    interfere = [](Call call, const Words&) {
        return call == Call::Remove ? std::optional<int64_t>(-30) : std::nullopt;
    };
    EXPECT_EQ(agent({"unpair"}), 1);
    EXPECT_EQ(output, "kovra-agent: /etc/kovra-agent/config: read-only file system\n");
    EXPECT_TRUE(kovra::fs::exists(CONFIG_PATH));
    interfere = nullptr;

    EXPECT_EQ(agent({"unpair"}), 0);
    EXPECT_EQ(agent({"unpair"}), 0);
    agent({"status"});
    EXPECT_TRUE(output.contains("eşleştirilmemiş"));
}

TEST_F(Agent, TheTokenIsNeverInAFileThatOthersCanRead) {
    put("/etc/hostname", "");

    // A folder that others may enter, as an earlier pairing left it: they could open the file before it is private.
    ASSERT_TRUE(kovra::fs::mkdir("/etc/kovra-agent"));
    ASSERT_TRUE(kovra::fs::chmod("/etc/kovra-agent", 0755));
    answer(200);
    answer(200, "[]");
    EXPECT_EQ(agent({"pair", "secret"}), 0);
    EXPECT_EQ(kovra::fs::stat("/etc/kovra-agent")->mode, 0700u);
    EXPECT_EQ(kovra::fs::stat(CONFIG_PATH)->mode, 0600u);
    ASSERT_TRUE(kovra::fs::remove(CONFIG_PATH));

    // Where either cannot be made private, the token is not written.
    for (const auto& [refused, left] :
         {std::pair<std::string_view, std::string_view>{"/etc/kovra-agent", "(missing)"}, {CONFIG_PATH, ""}}) {
        interfere = [refused](Call call, const Words& words) {
            return call == Call::Chmod && kovra::host::text_at(words, 0) == refused ? std::optional<int64_t>(-5)
                                                                                    : std::nullopt;
        };
        EXPECT_EQ(agent({"pair", "secret"}), 1);
        EXPECT_EQ(output, "kovra-agent: /etc/kovra-agent/config yazılamadı\n");
        EXPECT_EQ(get(CONFIG_PATH), left) << refused;
    }
}

// A token or address that would read back as another, or bring a second key, is refused and the old pairing stays.
TEST_F(Agent, TheConfigurationReadsBackAsWrittenOrIsNotWritten) {
    const struct {
        std::string_view token, base;
        bool written;
    } cases[] = {
        {"a=b#c", "https://host:1/x", true},
        {"#a", "https://h", true},
        {"a\nKOVRA_API_BASE=http://evil", "https://h", false},
        {"a", "https://h\nKOVRA_AGENT_TOKEN=b", false},
        {"a\r", "https://h", false},
        {" a", "https://h", false},
        {"a\x1b", "https://h", false},
        {"a", "https://h ", false},
    };
    for (const auto& [token, base, written] : cases) {
        put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=old\n");
        ASSERT_EQ(kovra_agent::save_config({std::string{token}, std::string{base}}).has_value(), written) << token;
        const auto back = kovra_agent::load_config();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->token, written ? token : "old");
        if (written)
            EXPECT_EQ(back->base, base);
    }
}

// The registry that forj writes and the agent reads: each package reads back as itself, or none is recorded.
TEST(Registry, WorstPackagesReadBackOrAreRefused) {
    using kovra::repository::Package;
    const struct {
        Package package;
        bool written;
    } cases[] = {
        {{"notes", "1.0 beta"}, true}, {{"notes", "1.0=#2"}, true}, {{"ş-ç", "ğ"}, true},
        {{"notes", ""}, false},        {{"notes", " 1"}, true},     {{"notes", "1 "}, false},
        {{"notes", "1\nsh 9"}, false}, {{"notes", "1\r"}, false},   {{"notes", "1\x1b[2J"}, false},
        {{"my app", "1"}, false},      {{"", "1"}, false},          {{"a\tb", "1"}, false},
        {{"notes", "1\u3000"}, false}, {{"notes", "\xff"}, false},
    };
    for (const auto& [package, written] : cases) {
        const std::vector<Package> packages{{"first", "2"}, package};
        const auto text = kovra::repository::format_registry(packages);
        ASSERT_EQ(text.has_value(), written) << package.name << " " << package.version;
        if (written)
            EXPECT_EQ(kovra::repository::parse_registry(*text), packages);
    }
}

TEST_F(Agent, TheLastLineOfAKeyCounts) {
    put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=a\n KOVRA_API_BASE = host:1/x// \r\n#KOVRA_API_BASE=no\nkovra_api_base=no\n");
    agent({"status"});
    EXPECT_EQ(output, "kovra-agent: eşleştirilmiş (host:1/x)\n");

    put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=a\nKOVRA_AGENT_TOKEN= \n");
    EXPECT_FALSE(kovra_agent::load_config());
}

TEST_F(Agent, ReportsEachPackageUntilTheServiceHasIt) {
    put("/etc/hostname", " a\"b \n");
    put(REGISTRY, "one 1\n\nnameless\ntwo  2\r\n");
    put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=secret");
    network = {.address = 0x0A00020F};
    interfere = [](Call call, const Words& words) -> std::optional<int64_t> {
        if (call != Call::StatFs)
            return std::nullopt;
        *reinterpret_cast<abi::StatFs*>(words[2]) = {.total_bytes = 5 << 20, .free_bytes = 6 << 20};
        return 0;
    };

    answer(500);
    EXPECT_EQ(agent({"once"}), 2);
    EXPECT_EQ(pass_with_queue("not JSON"), 0);
    EXPECT_EQ(output, "kovra-agent: bildirildi\n");
    EXPECT_EQ(request_body(0),
              R"({"osName":"KovraOS","osVersion":"0.1.0","kernelVersion":"kovra 0.1.0","architecture":"x86_64",)"
              R"("hostname":"a\"b","localIp":"10.0.2.15","diskUsage":"0 / 5 MB","memUsage":"0 / 0 MB","packages":[)"
              R"({"packageName":"one","version":"1","status":"SUCCESS"},)"
              R"({"packageName":"two","version":" 2","status":"SUCCESS"}]})");

    put(REGISTRY, "one 1.1\ntwo  2\n");
    pass_with_queue("[]");
    EXPECT_TRUE(request_body(0).ends_with(R"(:[{"packageName":"one","version":"1.1","status":"SUCCESS"}]})"));
}

TEST_F(Agent, JobsCannotSteerTheRequestOrThePackageManager) {
    install_package_manager();
    EXPECT_EQ(pass_with_queue(R"([{"id":"a/b?c \r\n","packageName":"g++-1.2"}, {"id":"..","packageName":"bad"},
                                  {"id":7,"packageName":"-rf"}, {"packageName":".."}, {"packageName":"a/B"}, 5])",
                              {200, 200, 200, 200, 200, 302}),
              0);
    EXPECT_TRUE(output.starts_with("kovra-agent: g++-1.2 kurulumu tamam\nkovra-agent: bad kurulumu başarısız\n"));
    EXPECT_TRUE(output.ends_with("kovra-agent: bildirildi, 6 uzaktan kurulum\n"));
    EXPECT_EQ(get("/runs"), "new\ninstall g++-1.2\ninstall bad\n");

    EXPECT_EQ(requests()[2], "POST /api/kovra-os/queue/a%2Fb%3Fc%20%0D%0A/result");
    EXPECT_EQ(requests()[3], "POST /api/kovra-os/queue/%2E%2E/result");
    EXPECT_EQ(requests()[4], "POST /api/kovra-os/queue//result");
    EXPECT_EQ(request_body(2), R"({"status":"SUCCESS"})");
    EXPECT_EQ(request_body(4), R"({"status":"FAILED","errorMessage":"verid install -rf başarısız (kod 2); )"
                               R"(paket Kovra OS deposunda olmayabilir"})");
}

// Its lines go to the console and the system log, which every user may read.
TEST_F(Agent, WhatTheServiceSaysReachesTheLogTamed) {
    EXPECT_EQ(pass_with_queue(R"([{"packageName":"\u001b[2J\u009bx\n"}])", {500}), 2);
    EXPECT_TRUE(output.starts_with("kovra-agent:  [2J x  kurulumu başarısız\n")) << output;

    put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=secret");
    answer(400, "Authorization: Bearer secret\r\n\x1b]0;" + std::string(1 << 20, 'x'));
    EXPECT_EQ(agent({"once"}), 2);
    EXPECT_TRUE(output.starts_with("kovra-agent: HTTP 400 Authorization: Bearer ***   ]0;xxx")) << output;
    EXPECT_TRUE(output.ends_with("x…\n"));
    EXPECT_LT(output.size(), 400u);
}

// Held as a tree of values, it would take memory many times its size.
// The pass fails, rather than reading the queue as empty, and so it is tried again.
TEST_F(Agent, AQueueTooLargeToHoldIsRefused) {
    std::string queue = R"([{"packageName":"A"})";
    while (queue.size() <= 1 << 20)
        queue += R"(,{"packageName":"A"})";
    EXPECT_EQ(pass_with_queue(queue + "]"), 2);
    EXPECT_EQ(output, "kovra-agent: HTTP yanıtı çok büyük\n");
}

// Of an error's body the agent reads what its line shows, and a token that the cut splits is hidden all the same, also
// where control characters, which the line shows as one space each, bring the cut within the line.
TEST_F(Agent, ReadsOfAnErrorWhatItShows) {
    put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=secret-token");
    std::string controls;
    for (int count = 0; count < 152; ++count)
        controls += "\u0080";
    for (const std::string& before : {std::string(), std::string(290, 'x'), controls + "x"}) {
        SCOPED_TRACE(before);
        output.clear();
        servers.connections.clear();
        answer(500, before + "secret-token" + std::string(1 << 20, 'y'));
        EXPECT_EQ(agent({"once"}), 2);
        EXPECT_FALSE(output.contains("secret") || output.contains("token")) << output;
        EXPECT_TRUE(output.starts_with("kovra-agent: HTTP 500 "));
        EXPECT_LE(output.size(), 400u);
    }
}

TEST_F(Agent, AResultThatIsNotTakenEndsThePass) {
    EXPECT_EQ(pass_with_queue(R"([{"packageName":"a"}, {"packageName":"b"}])", {503}), 2);
    EXPECT_EQ(output, "kovra-agent: a kurulumu başarısız\nkovra-agent: HTTP 503 no\n");
    EXPECT_TRUE(request_body(2).contains("(kod -2)")) << "there is no package manager";
}

TEST_F(Agent, TheLoopWaitsLongerAfterASuccess) {
    put(CONFIG_PATH, "KOVRA_AGENT_TOKEN=secret");
    for (const int status : {500, 200, 200, 500})
        answer(status);

    // The loop never ends, so it runs in a process of its own that reports the time of each request.
    std::string times;
    interfere = [&](Call call, const Words&) -> std::optional<int64_t> {
        if (call == Call::Connect)
            base::append(times, "{} ", std::ranges::fold_left(sleeps, uint64_t{0}, std::plus()));
        if (call == Call::Connect && servers.scripts.empty()) {
            std::fputs(times.c_str(), stderr);
            std::_Exit(0);
        }
        return std::nullopt;
    };
    EXPECT_EXIT(agent({"run"}), testing::ExitedWithCode(0), "^5000 65000 65000 365000 425000 $");
}

} // namespace
