// kovra-update against a repository that openssl signs.
#include "apps/kovra_update/commands.h"
#include "base/calendar.h"
#include "base/math.h"
#include "base/text.h"
#include "crypto/hex.h"
#include "tests/host/services/device.h"
#include "user/src/repository.h"
#include "user/src/sysupdate/apply.h"
#include "user/src/sysupdate/download.h"
#include "user/src/sysupdate/installed.h"
#include "user/src/sysupdate/stage.h"
#include "user/src/sysupdate/version.h"

namespace kovra::sysupdate {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view BASE = "http://depo/";
constexpr std::string_view LOADER = "/boot/EFI/BOOT/BOOTX64.EFI";
constexpr std::string_view PREVIOUS_KERNEL = "/boot/boot/kovra_os.old";

const Files OLD_SYSTEM{{std::string(KERNEL), "old kernel"},
                       {std::string(PREVIOUS_KERNEL), "older kernel"},
                       {std::string(LOADER), "old loader"},
                       {"/bin/tool", "old"},
                       {"/bin/same", "same"}};
const Files CHANGES{
    {std::string(KERNEL), "new kernel"},          {std::string(LOADER), "new loader"}, {"/bin/tool", "new"},
    {"/apps/a.b/my app", std::string(1025, 'x')}, {"/apps/a.b/app.conf", ""},
};

std::string file_line(std::string_view path, std::string_view content) {
    return base::format("file {} {} {}\n", crypto::to_hex(crypto::sha256(base::as_bytes(content))), content.size(),
                        path);
}

class Update : public Device {
protected:
    Update() {
        for (const auto& [path, content] : CHANGES)
            manifest += file_line(path, content);
        manifest += file_line("/bin/same", "same");
        signature = sign(manifest);
        reset();
    }

    static std::string sign(std::string_view text) {
        put("/signed", text);
        const auto command =
            base::format("openssl dgst -sha256 -sign '{0}' -out '{1}/signature' '{1}/signed'", PRIVATE_KEY, host::ROOT);
        EXPECT_EQ(std::system(command.c_str()), 0);
        return std::string(base::as_text(*fs::read("/signature")));
    }

    // Back to the system as it was shipped.
    void reset() {
        interfere = nullptr;
        servers.scripts.clear();
        for (const auto* folder : {"/apps", "/bin", "/boot", "/var"})
            remove_tree(folder);

        for (const auto& [path, content] : OLD_SYSTEM)
            put(path, content);
        ASSERT_TRUE(fs::chmod("/bin/tool", 0755));
        put("/etc/kovra/version", "1\n");
        put("/etc/verid/sources", BASE);
    }

    void offer(const Files& files = {}) {
        answer(200, manifest);
        answer(200, signature);
        for (const auto& [path, content] : files)
            answer(200, content);
    }

    void stage_changes() {
        offer(CHANGES);
        ASSERT_EQ(stage(BASE, refresh(BASE).value()), CHANGES.size());
    }

    int update(std::string_view command) { return run(kovra_update::main, {command}); }

    static bool is_installed(const Files& files) {
        return std::ranges::all_of(files, [](const auto& file) { return get(file.first) == file.second; });
    }

    static bool is_untouched() { return is_installed(OLD_SYSTEM) && !fs::exists("/apps/a.b/my app"); }

    // Has the calls that change the disk fail, from the `first` to the `last`, and tells whether any did.
    bool install_with_failing_disk(int first, int last) {
        int count = 0;
        interfere = [&](Call call, const Words& words) -> std::optional<int64_t> {
            const bool changes_disk = call == Call::Rename || call == Call::Remove || call == Call::Chmod ||
                                      call == Call::MkDir || (call == Call::Open && words[2] == fs::REPLACE) ||
                                      (call == Call::Write && is_file_descriptor(words[0]));
            if (changes_disk && ++count >= first && count <= last)
                return std::to_underlying(Errno::NoSpace);
            return std::nullopt;
        };
        offer(CHANGES);
        status = update("install");
        interfere = nullptr;
        servers.scripts.clear();
        return count >= first;
    }

    static bool is_file_descriptor(uint64_t descriptor) { return descriptor > 2 && descriptor < 1024; }

    std::string manifest = "kovra-system 1\nversion 2\ndate 2026-06-01\nnotes Hızlı\ndriver e1000 Intel kartı\n";
    std::string signature;
    int status = 0;
};

TEST_F(Update, ChecksInstallsAndIsThenCurrent) {
    uid = 1000;
    offer();
    EXPECT_EQ(run(kovra_update::main, {}), 10);
    EXPECT_EQ(output, "Kurulu sürüm: 1\nYayındaki sürüm: 2\nNotlar: Hızlı\n5 dosya güncellenecek:\n"
                      "  /boot/boot/kovra_os (1 KiB)\n  /boot/EFI/BOOT/BOOTX64.EFI (1 KiB)\n  /bin/tool (1 KiB)\n"
                      "  /apps/a.b/my app (2 KiB)\n  /apps/a.b/app.conf (0 KiB)\nKurmak için: sudo verid upgrade\n");
    EXPECT_EQ(update("install"), 1);
    EXPECT_EQ(errors, "kovra-update: yönetici gerekir: sudo kovra-update install\n");
    EXPECT_EQ(update("Check"), 1);
    EXPECT_TRUE(errors.starts_with("usage: "));

    uid = 0;
    offer(CHANGES);
    EXPECT_EQ(update("install"), 0);
    EXPECT_TRUE(output.contains("[4/5] indiriliyor: /apps/a.b/my app (2 KiB)\n  2 KiB, 0.00 s, 1000 KiB/s\n"))
        << output;
    EXPECT_TRUE(output.contains("app.conf\n  güncellendi: /boot/boot/kovra_os\nKovra OS 2 kuruldu (5 dosya).\nYeni"));
    EXPECT_TRUE(std::ranges::contains(requests(), "GET /system/files/apps/a.b/my%20app"));

    EXPECT_TRUE(is_installed(CHANGES));
    EXPECT_EQ(get(PREVIOUS_KERNEL), "old kernel");
    EXPECT_EQ(fs::stat("/apps/a.b/my app")->mode, 0755u);
    EXPECT_EQ(fs::stat("/apps/a.b/app.conf")->mode & 0111, 0u);
    EXPECT_EQ(get("/etc/kovra/drivers"), "e1000 Intel kartı\n");
    EXPECT_FALSE(fs::exists(STAGE) || fs::exists(PENDING) || fs::exists(APPLYING));

    offer();
    EXPECT_EQ(update("check"), 0);
    EXPECT_EQ(output, "Kurulu sürüm: 2\nYayındaki sürüm: 2\nNotlar: Hızlı\nSistem güncel.\n");
}

TEST(UpdateVersion, ComparesEachNumberOnItsOwn) {
    constexpr auto less = std::strong_ordering::less, equal = std::strong_ordering::equal;
    constexpr auto greater = std::strong_ordering::greater;
    const std::tuple<std::string_view, std::string_view, std::optional<std::strong_ordering>> cases[]{
        {"0.9.10", "0.9.9", greater},
        {"0.10", "0.9.9", greater},
        {"1.0", "0.99.99", greater},
        {"2", "10", less},
        {"0.5.0", "0.9.9", less},
        {"1.2.3", "1.2.3.1", less},
        {"1.2", "1.2.0.0", equal},
        {"01.002", "1.2", equal},
        {"18446744073709551615.1", "18446744073709551615.0", greater},
        {"18446744073709551616", "1", std::nullopt},
        {"1..2", "1.2", std::nullopt},
        {"1.", "1", std::nullopt},
        {"", "1", std::nullopt},
        {"1.0-beta", "1.0", std::nullopt},
        {"+1", "1", std::nullopt},
        {"-1", "1", std::nullopt},
        {" 1", "1", std::nullopt},
        {"1", "bilinmiyor", std::nullopt},
    };
    for (const auto& [left, right, order] : cases) {
        EXPECT_EQ(compare_versions(left, right), order) << left << " against " << right;
        if (order)
            EXPECT_EQ(compare_versions(right, left), 0 <=> *order) << right << " against " << left;
    }
}

// Whoever stands between the machine and the repository can offer any release that was ever signed.
TEST_F(Update, NoSignedReleaseTakesTheSystemBack) {
    const auto refusal = [](std::string_view installed) {
        return base::format("kovra-update: güncelleme reddedildi: sürüm 2 kurulu sürümden ({}) yeni değil\n",
                            installed);
    };
    for (const std::string_view installed : {"2.0.1", "10", "3", "2", "2.0"}) {
        SCOPED_TRACE(installed);
        reset();
        put("/etc/kovra/version", base::format("{}\n", installed));
        const bool older = installed != "2" && installed != "2.0";

        offer();
        EXPECT_EQ(update("check"), 1);
        EXPECT_EQ(errors, refusal(installed));
        EXPECT_EQ(output, "");
        EXPECT_EQ(fs::exists(LATEST_MANIFEST), !older);

        offer(CHANGES);
        EXPECT_EQ(update("install"), 1);
        EXPECT_EQ(errors, refusal(installed));
        EXPECT_TRUE(is_untouched());
        EXPECT_FALSE(fs::exists(PENDING) || fs::exists(STAGE));
        EXPECT_EQ(current_version(), installed);
    }

    // An older release whose files all happen to be in place must not lower the record either, or a second old
    // release would then count as newer.
    reset();
    offer(CHANGES);
    ASSERT_EQ(update("install"), 0);
    put("/etc/kovra/version", "3\n");
    offer();
    EXPECT_EQ(update("install"), 1);
    EXPECT_EQ(errors, refusal("3"));
    EXPECT_EQ(current_version(), "3");

    // A stage waits for the next boot while a newer release gets installed.
    reset();
    stage_changes();
    put("/etc/kovra/version", "2\n");
    EXPECT_EQ(update("apply"), 1);
    EXPECT_EQ(errors, refusal("2"));
    EXPECT_TRUE(is_untouched());
    EXPECT_FALSE(fs::exists(PENDING));
    EXPECT_EQ(get(LAST_ERROR), refusal("2").substr(std::string_view("kovra-update: ").size()));

    // Without a record to compare with, any release could be the older one: none is taken.
    for (const std::string_view record : {"", "bilinmiyor\n", "\n"}) {
        reset();
        if (record.empty())
            discard("/etc/kovra/version");
        else
            put("/etc/kovra/version", record);
        for (const std::string_view command : {"check", "install"}) {
            offer();
            EXPECT_EQ(update(command), 1);
            EXPECT_EQ(errors, "kovra-update: güncelleme reddedildi: kurulu sürüm bilinmiyor (/etc/kovra/version "
                              "okunamadı ya da bozuk)\n");
        }
        EXPECT_TRUE(is_untouched());
        EXPECT_FALSE(fs::exists(PENDING) || fs::exists(STAGE));
    }
}

// A manifest is as old as the day it was signed: an older one than the last applied, or one from after tomorrow, is a
// replay or a wrong clock, and an undated one cannot be judged.
TEST_F(Update, JudgesAManifestByItsDate) {
    const int64_t clock = base::to_unix({.year = 2026, .month = 6, .day = 1, .hour = 12, .minute = 0, .second = 0});
    const auto refused = [](std::string_view why) {
        return base::format("kovra-update: güncelleme reddedildi: {}\n", why);
    };
    const std::tuple<std::string_view, int64_t, std::string> cases[]{
        {"2026-06-01", clock, ""},
        {"2026-06-02", clock, ""},
        {"2020-01-01", clock, ""},
        {"2026-06-03", clock, refused("bildirimin tarihi (2026-06-03) ileride; sistem saatini denetleyin")},
        {"2026-06-03", 0, ""},
        {"", clock, refused("bildirimin tarihi yok ya da bozuk ()")},
        {"2026-02-29", clock, refused("bildirimin tarihi yok ya da bozuk (2026-02-29)")},
        {"2026-6-01", clock, refused("bildirimin tarihi yok ya da bozuk (2026-6-01)")},
        {"+026-06-01", clock, refused("bildirimin tarihi yok ya da bozuk (+026-06-01)")},
        {"2026-06-01 12:00", clock, refused("bildirimin tarihi yok ya da bozuk (2026-06-01 12:00)")},
    };
    const std::string undated = base::replace_all(manifest, "date 2026-06-01\n", "");
    const auto offer_dated = [&](std::string_view date) {
        manifest = date.empty() ? undated
                                : base::replace_all(undated, "version 2\n", base::format("version 2\ndate {}\n", date));
        signature = sign(manifest);
        offer();
    };
    for (const auto& [date, now, outcome] : cases) {
        SCOPED_TRACE(date);
        interfere = [now](Call call, const Words&) {
            return call == Call::Time ? std::optional<int64_t>(now) : std::nullopt;
        };
        offer_dated(date);
        EXPECT_EQ(update("check"), outcome.empty() ? 10 : 1);
        EXPECT_EQ(errors, outcome);
    }

    // The date of what was applied stays, and a later release signed earlier is a replay of an old signature.
    put(HIGHEST_RECORD, "version 1\ndate 2026-07-01\n");
    offer_dated("2020-01-01");
    EXPECT_EQ(update("check"), 1);
    EXPECT_EQ(errors, refused("bildirimin tarihi (2020-01-01) son uygulanandan (2026-07-01) eski"));
}

// A restore puts /etc back as it was, and with it an old version record; the release that was installed since is
// remembered where no restore reaches.
TEST_F(Update, ARestoreOfTheRecordsLetsNoOlderReleaseIn) {
    offer(CHANGES);
    ASSERT_EQ(update("install"), 0);
    EXPECT_EQ(get(HIGHEST_RECORD), "version 2\ndate 2026-06-01\n");

    put("/etc/kovra/version", "1\n");
    update("status");
    EXPECT_EQ(output, "Kurulu sürüm: 1\nUyarı: /etc/kovra/version 1 diyor, kurulu bildirim 2; güncellemeler yüksek "
                      "olana göre değerlendirilir.\nBekleyen güncelleme yok.\n");

    manifest = base::replace_all(manifest, "version 2\n", "version 1.5\n");
    signature = sign(manifest);
    const std::string refusal = "kovra-update: güncelleme reddedildi: sürüm 1.5 kurulu sürümden (2) yeni değil\n";
    for (const bool installed_list_gone : {false, true}) {
        if (installed_list_gone)
            discard(INSTALLED_MANIFEST);
        offer();
        EXPECT_EQ(update("install"), 1);
        EXPECT_EQ(errors, refusal);
    }
    EXPECT_TRUE(is_installed(CHANGES));
}

TEST_F(Update, FindsTheRepository) {
    put("/etc/verid/sources", "# none\n\n");
    EXPECT_EQ(repo_base(), std::string(repository::DEFAULT_BASE));

    put("/etc/verid/sources", "  http://@gateway:8080/@gateway \r\nhttp://second/\n");
    EXPECT_EQ(repo_base().error_or(""), "ağ bağlantısı yok");
    network = {.gateway = 0xC0A80101};
    EXPECT_EQ(repo_base(), "http://192.168.1.1:8080/192.168.1.1/");
}

TEST_F(Update, StoresNoManifestThatIsNotSigned) {
    answer(302, "", "Location: /elsewhere\r\n");
    answer(404);
    EXPECT_EQ(refresh(BASE).error_or(""), "http://depo/system/manifest: HTTP 404");

    answer(200, manifest);
    answer(404);
    EXPECT_EQ(refresh(BASE).error_or(""), "güncelleme imzasız (manifest.sig yok); güvenilmiyor");

    for (const std::string& wrong : {sign(manifest + '\n'), '\0' + signature, signature.substr(1), std::string()}) {
        answer(200, manifest);
        answer(200, wrong);
        EXPECT_TRUE(refresh(BASE).error_or("").starts_with("güncelleme imzası geçersiz"));
    }
    EXPECT_FALSE(fs::exists(LATEST_MANIFEST));
}

// Nothing vouches for the manifest or its signature until both are in, so a repository may not make them any size.
TEST_F(Update, ReadsNoManifestOrSignaturePastItsBound) {
    servers.scripts.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 133169152\r\n\r\n", "kovra-system 1\n"});
    EXPECT_EQ(refresh(BASE).error_or(""), "HTTP yanıtı çok büyük");
    EXPECT_EQ(servers.connections.back().script.size(), 1u) << "nothing of the body is read";

    answer(200, manifest);
    answer(200, signature + std::string(MAX_SIGNATURE_BYTES, ' '));
    EXPECT_EQ(refresh(BASE).error_or(""), "güncelleme imzasız (manifest.sig yok); güvenilmiyor");
    EXPECT_FALSE(fs::exists(LATEST_MANIFEST));
}

TEST_F(Update, AStoredManifestThatCannotBeReplacedPlaysNoPart) {
    put(LATEST_MANIFEST, "stale");
    interfere = [](Call call, const Words& words) {
        const bool stores = call == Call::Open && words[2] == fs::REPLACE && host::text_at(words, 0) == LATEST_MANIFEST;
        return stores ? std::optional(std::to_underlying(Errno::Io)) : std::nullopt;
    };
    offer(CHANGES);
    EXPECT_EQ(update("install"), 0);
    EXPECT_EQ(get(INSTALLED_MANIFEST), manifest);

    discard(INSTALLED_MANIFEST);
    offer();
    EXPECT_EQ(update("install"), 0);
    EXPECT_EQ(output, "Sistem güncel (2).\n");
    EXPECT_EQ(get(INSTALLED_MANIFEST), manifest);
}

TEST_F(Update, AListedFileOfTheRightSizeIsNotRead) {
    const Manifest parsed =
        *parse_unverified(base::as_bytes("kovra-system 1\nversion 1\n" + file_line("/bin/tool", "new")));
    EXPECT_EQ(changed(parsed.entries).size(), 1u);

    put(INSTALLED_MANIFEST, manifest);
    EXPECT_EQ(changed(parsed.entries).size(), 0u);
    put("/bin/tool", "longer");
    EXPECT_EQ(changed(parsed.entries).size(), 1u);
}

TEST_F(Update, ALiveSystemKeepsItsStage) {
    stage_changes();
    remove_tree("/boot");
    offer();
    EXPECT_EQ(update("install"), 1);
    EXPECT_TRUE(errors.contains("(Live USB'de"));

    EXPECT_EQ(update("apply"), 1);
    EXPECT_EQ(errors, "kovra-update: EFI bölümü /boot'a bağlı değil\n");
    EXPECT_EQ(get("/bin/tool"), "old");
}

TEST_F(Update, ApplyTrustsNothingInTheStage) {
    const std::pair<std::function<void()>, std::string_view> cases[]{
        {[] { put(staged_path("/bin/tool"), "bad"); }, "/bin/tool: hazırlanan dosya bozuk"},
        {[] { discard(staged_path("/bin/tool")); }, "/bin/tool: hazırlanan dosya bozuk"},
        {[] { put(staged_path("/bin/same"), "evil"); }, "/bin/same: hazırlanan dosya bozuk"},
        {[] { discard(STAGED_SIGNATURE); }, "/var/verid/system/stage/manifest.sig yok"},
        {[&] { put(STAGED_MANIFEST, manifest + '\n'); },
         "güncelleme imzası geçersiz; kaynak Kovra deposu değil ya da değiştirilmiş"},
    };
    for (const auto& [tamper, error] : cases) {
        stage_changes();
        tamper();
        EXPECT_EQ(update("apply"), 1);
        EXPECT_TRUE(is_untouched());

        EXPECT_EQ(update("apply"), 1);
        EXPECT_EQ(errors, "kovra-update: bekleyen sistem güncellemesi yok\n");
        update("status");
        EXPECT_EQ(output, base::format("Kurulu sürüm: 1\nBekleyen güncelleme yok.\nSon uygulama hatası: {}\n", error));
    }

    stage_changes();
    update("status");
    EXPECT_EQ(output, "Kurulu sürüm: 1\nYeniden başlatınca kurulacak: 2\n");
    EXPECT_EQ(update("apply"), 3);
    EXPECT_TRUE(output.starts_with("kovra-update: applying 2\n") && output.ends_with("kovra-update: applied 2\n"));
}

TEST_F(Update, AnyOneFailureOfTheDiskIsReportedAndLeavesTheKernel) {
    for (int call = 1; install_with_failing_disk(call, call); ++call, reset()) {
        SCOPED_TRACE(base::format("call {}: {}", call, errors));
        // Success means that the records say so too: a version record that could not be written would let an
        // older release in.
        EXPECT_FALSE(fs::exists("/etc/kovra/version.new") || fs::exists("/etc/kovra/drivers.new"));
        if (status == 0) {
            EXPECT_TRUE(is_installed(CHANGES));
            EXPECT_EQ(fs::stat("/bin/tool")->mode, 0755u);
            EXPECT_EQ(current_version(), "2");
            continue;
        }

        EXPECT_TRUE(errors.ends_with(": no space left on device\n"));
        EXPECT_FALSE(output.contains("kuruldu"));
        // A failed apply goes back to the release before, whole, programs still programs.
        EXPECT_TRUE(is_untouched());
        EXPECT_EQ(fs::stat("/bin/tool")->mode, 0755u);
        EXPECT_EQ(current_version(), "1");
        EXPECT_FALSE(fs::exists("/bin/tool.new") || fs::exists("/boot/boot/kovra_os.new") ||
                     fs::exists("/boot/boot/kovra_os.old.new") || fs::exists(UNDO));
        EXPECT_EQ(fs::exists(PENDING), errors.contains(PENDING) && get(PENDING) == "2\n");
        EXPECT_FALSE(fs::exists(APPLYING));
        // A stage that fails leaves nothing; a whole one stays with its marker, or with the error of its apply.
        EXPECT_EQ(fs::exists(STAGE), fs::exists(PENDING) || fs::exists(LAST_ERROR));
    }
}

TEST_F(Update, AStageThatCannotBeDownloadedWholeLeavesNothing) {
    answer(200, manifest);
    answer(200, signature);
    answer(200, CHANGES[0].second);
    answer(200, CHANGES[1].second);
    answer(404);
    EXPECT_EQ(update("install"), 1);
    EXPECT_EQ(errors, "kovra-update: http://depo/system/files/bin/tool: HTTP 404\n");
    EXPECT_TRUE(is_untouched());
    EXPECT_FALSE(fs::exists(STAGE) || fs::exists(PENDING));

    // No more is read than the manifest signed.
    offer({CHANGES[0], CHANGES[1], {"/bin/tool", "new" + std::string(base::MIB, 'x')}});
    EXPECT_EQ(update("install"), 1);
    EXPECT_EQ(errors, "kovra-update: HTTP yanıtı çok büyük\n");
    EXPECT_TRUE(is_untouched());
    EXPECT_FALSE(fs::exists(STAGE) || fs::exists(PENDING));
}

// A disk that fails from one call on is a power cut there; the next boot runs "apply" for either marker, as the
// kernel does. After it the system is one whole release, and says which.
TEST_F(Update, APowerCutAnywhereIsFinishedOrUndoneAtTheNextBoot) {
    for (const bool stage_spoilt : {false, true}) {
        for (int call = 1; install_with_failing_disk(call, INT_MAX); ++call, reset()) {
            SCOPED_TRACE(base::format("call {}, stage spoilt {}", call, stage_spoilt));
            const bool begun = fs::exists(APPLYING);
            if (begun) {
                update("status");
                EXPECT_TRUE(output.contains("Yarıda kalan güncelleme: 2 (yeniden başlatınca tamamlanacak ya da geri "
                                            "alınacak)\n"))
                    << output;
            }
            if (stage_spoilt && fs::exists(staged_path("/bin/tool")))
                put(staged_path("/bin/tool"), "bad");
            if (begun || fs::exists(PENDING))
                EXPECT_NE(update("apply"), 2) << errors;

            const bool finished = is_installed(CHANGES) && current_version() == "2";
            EXPECT_TRUE(finished || (is_untouched() && current_version() == "1")) << output << errors;
            EXPECT_EQ(fs::stat("/bin/tool")->mode, 0755u);
            EXPECT_FALSE(fs::exists(APPLYING) || fs::exists("/bin/tool.new"));
            if (finished)
                EXPECT_EQ(get(PREVIOUS_KERNEL), "old kernel");
            else
                EXPECT_EQ(get(KERNEL), "old kernel");

            update("status");
            if (begun && finished)
                EXPECT_TRUE(output.contains("Yarıda kalan güncelleme 2 açılışta tamamlandı.\n")) << output;
            if (begun && !finished)
                EXPECT_TRUE(output.contains("Yarıda kalan güncelleme 2 açılışta geri alındı, kurulu sürüm 1: "
                                            "/bin/tool: hazırlanan dosya bozuk\n"))
                    << output;
            if (finished)
                continue;

            // And it can still be updated.
            Files missing = CHANGES;
            std::erase_if(missing, [](const auto& file) { return get(file.first) == file.second; });
            offer(missing);
            EXPECT_EQ(update("install"), 0) << errors;
            EXPECT_TRUE(is_installed(CHANGES));
            EXPECT_EQ(get(PREVIOUS_KERNEL), "old kernel");
            EXPECT_FALSE(interruption_report());
        }
    }
}

} // namespace
} // namespace kovra::sysupdate
