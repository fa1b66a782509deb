#include "apps/kovra_crash/commands.h"
#include "apps/kovra_crash/reports.h"
#include "base/format.h"
#include "tests/host/services/device.h"
#include "user/src/json.h"

namespace {

constexpr std::string_view SESSION = "/home/ada/.config/kovra/session";
constexpr std::string_view SENT_LIST = "/home/ada/.config/kovra/crash-sent";

class CrashSender : public Device {
protected:
    static void add_reports(std::initializer_list<std::string_view> names) {
        for (const std::string_view name : names)
            put(base::format("/boot/boot/crash/{}", name), "kind: panic\n");
    }

    int crash(std::string_view command) { return run(kovra_crash::main, {command}); }
};

std::string log_of(std::string_view report) {
    return std::string(kovra::json::parse(kovra_crash::request_body("", report))->get("log").text());
}

TEST(CrashReport, FieldsComeFromTheFirstMatchingHeaderLine) {
    EXPECT_EQ(
        kovra_crash::request_body("n", "kind:x\ntitle: \"a\" \r\ntitle: b\nuptime_ms: +7\n--- details ---\ncpu: c"),
        R"({"fileName":"n","kind":"","title":"\"a\" ","version":"","occurredAt":"","uptimeMs":7,"cpu":"",)"
        R"("log":"kind:x\ntitle: \"a\" \r\ntitle: b\nuptime_ms: +7\n--- details ---\ncpu: c"})");

    for (const auto* uptime : {"uptime_ms: -7", "uptime_ms: 12 ms", "uptime_ms: 18446744073709551616"})
        EXPECT_TRUE(kovra_crash::request_body("n", uptime).contains(R"("uptimeMs":0,)")) << uptime;
}

TEST(CrashReport, ALongLogKeepsItsHeaderAndItsEnd) {
    constexpr size_t LIMIT = 204800;
    const std::string start = "kind: panic\n--- details ---ğ";

    const std::string fitting = start + std::string(LIMIT - start.size(), 'x');
    EXPECT_TRUE(log_of(fitting) == fitting);

    const std::string tail(LIMIT - 1, 'x'); // one byte more would be half of the ğ
    EXPECT_TRUE(log_of(start + tail) == "kind: panic\n\n[... kısaltıldı ...]\n" + tail);
}

TEST_F(CrashSender, SendsNothingWithoutReportsOrASession) {
    EXPECT_EQ(crash("upload"), 0);
    EXPECT_EQ(output, "");
    crash("list");
    EXPECT_EQ(output, "Kayıtlı hata raporu yok.\n");
    EXPECT_EQ(crash("help"), 2);

    add_reports({"crash-boot-5.log", "crash-2026.log", "crash-.log", "Crash-1.log", "crash-1.log.bak"});
    put(SENT_LIST, "crash-2026.log\r\n");
    put(SESSION, "kovra_session=\n");
    EXPECT_EQ(run(kovra_crash::main, {}), 0);
    EXPECT_EQ(output, "kovra-crash: 2 rapor var; Kovra hesabına giriş yapılmadığı için gönderilmedi\n");
    crash("list");
    EXPECT_EQ(output, "  crash-.log  bekliyor\n  crash-2026.log  gönderildi\n  crash-boot-5.log  bekliyor\n");
}

TEST_F(CrashSender, TheAnswerDecidesWhetherAReportIsSentAgain) {
    add_reports({"crash-1.log", "crash-2.log", "crash-3.log", "crash-4.log", "crash-5.log", "crash-6.log"});
    put(SESSION, "kovra_session=s\n");

    servers.scripts.emplace_back(); // a connection that closes without a word
    answer(201);
    answer(409, R"({"message":"zaten var"})");
    answer(500);
    answer(400);
    answer(401);
    EXPECT_EQ(crash("upload"), 0);

    EXPECT_TRUE(output.starts_with("kovra-crash: crash-1.log gönderildi\n"
                                   "kovra-crash: crash-2.log gönderilemedi: zaten var\n"
                                   "kovra-crash: crash-3.log gönderilemedi: \n"));
    EXPECT_EQ(get(SENT_LIST), "crash-1.log\ncrash-2.log\ncrash-4.log\n");
    EXPECT_EQ(requests(), std::vector<std::string>(6, "POST /api/kovra-os/crash-reports"));
    EXPECT_EQ(sleeps, std::vector<uint64_t>(1 + 6, 10'000)) << "one pause for the first report, six for the last";
}

// The line goes to the console and the system log, which every user may read; the cookie would be theirs to use.
TEST_F(CrashSender, TheServicesMessageReachesTheLogTamed) {
    add_reports({"crash-1.log"});
    put(SESSION, "kovra_session=s3cr3t\n");
    answer(401, R"({"message":"\u001b[2Jno kovra_session=s3cr3t\n"})");
    EXPECT_EQ(crash("upload"), 0);
    EXPECT_EQ(output, "kovra-crash: crash-1.log gönderilemedi:  [2Jno kovra_session=*** \n");
}

} // namespace
