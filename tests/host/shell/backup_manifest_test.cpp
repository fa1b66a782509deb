// The sealed list of a backup: what it gives back, and every line that must refuse the whole list.
#include <gtest/gtest.h>

#include "base/format.h"
#include "kernel/rescue/manifest.h"

namespace {

using namespace kernel::rescue;

constexpr std::string_view ROOTS[] = {"/home", "/etc"};
const std::string TAG(64, 'a');
const std::string ID = "000102030405060708090a0b0c0d0e0f";
const std::string HEAD = "kovra-backup 4\nbackup 7 " + ID + " 2026-12-29 22:07:31\n";

std::optional<BackupManifest> parsed(std::string_view lines) {
    return parse_manifest(HEAD + std::string{lines}, ROOTS);
}

TEST(BackupManifest, GivesBackWhatItWasWrittenFrom) {
    const BackupManifest manifest{
        .mark{.id{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, .number = 7, .made = "2026-12-29 22:07:31"},
        .entries{
            {.path = "/home", .directory = true, .mode = 0755},
            {.path = "/home/can", .directory = true, .mode = 0700, .uid = 1001, .gid = 1001},
            {.path = "/home/can/a b\n%c", .mode = 0644, .uid = 1001, .gid = 1001, .size = 12, .tag = TAG, .copy = 0},
            {.path = "/home/can/A B\n%C", .mode = 0644, .uid = 1001, .gid = 1001, .size = 1, .tag = TAG, .copy = 1},
            {.path = "/etc", .directory = true, .mode = 0755},
            {.path = "/etc/users", .mode = 0600, .size = 0, .tag = TAG, .copy = 1025},
        }};
    const std::string text = format_manifest(manifest);
    EXPECT_TRUE(text.starts_with(HEAD));
    EXPECT_TRUE(text.contains("f 0644 1001 1001 12 " + TAG + " 0 /home/can/a b%0A%25c\n")) << text;
    EXPECT_EQ(copy_place(1), "data/0/1");
    EXPECT_EQ(copy_place(1025), "data/1/1025");

    const auto back = parse_manifest(text, ROOTS);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mark, manifest.mark);
    ASSERT_EQ(back->entries.size(), manifest.entries.size());
    for (size_t index = 0; index < manifest.entries.size(); ++index) {
        const BackupEntry &wanted = manifest.entries[index], &got = back->entries[index];
        EXPECT_EQ(std::tie(got.path, got.directory, got.mode, got.uid, got.gid, got.size, got.tag, got.copy),
                  std::tie(wanted.path, wanted.directory, wanted.mode, wanted.uid, wanted.gid, wanted.size, wanted.tag,
                           wanted.copy));
    }
    EXPECT_EQ(file_label(manifest.mark.id, "/etc/users"), "000102030405060708090a0b0c0d0e0f/etc/users");

    // Without a clock, and as deep as anybody nests folders.
    BackupManifest deep{.mark{.number = 1}, .entries{{.path = "/home", .directory = true, .mode = 0755}}};
    for (int level = 0; level < 300; ++level)
        deep.entries.push_back({.path = deep.entries.back().path + "/d", .directory = true, .mode = 0700});
    const auto deep_back = parse_manifest(format_manifest(deep), ROOTS);
    ASSERT_TRUE(deep_back);
    EXPECT_EQ(deep_back->mark, deep.mark);
    EXPECT_EQ(deep_back->entries.size(), deep.entries.size());
}

TEST(BackupManifest, AnyUnsoundLineRefusesTheWholeList) {
    const std::string file = "f 0600 0 0 5 " + TAG + " 3";
    const std::string_view folders = "d 0755 0 0 /etc\n";
    const std::pair<std::string, std::string_view> cases[]{
        {"d 0755 0 0 /etc\n" + file + " /etc/users\n", "a sound list"},
        {file + " /etc/users\n", "a file before its folder"},
        {"d 0755 0 0 /etc/kovra\n", "a folder before its folder"},
        {"d 0755 0 0 /etc\nd 0700 0 0 /etc/users.new/users/x\n", "a folder below one that is not named"},
        {"d 0755 0 0 /etc\nd 0755 0 0 /etc\n", "a folder twice"},
        {"d 0755 0 0 /var\n", "a place outside the backup"},
        {"d 0755 0 0 /etc\nd 0755 0 0 /etc/../var\n", "a path that climbs out"},
        {"d 0755 0 0 /etc\nd 0755 0 0 /etc//x\n", "a path not in its normal form"},
        {"d 0755 0 0 /etc/\n", "a trailing slash"},
        {file + " /etc\n", "a root that is a file"},
        {"d 0755 0 0 /etc\nf 0600 0 0 5 zz 3 /etc/users\n", "a tag that is no hex"},
        {"d 0755 0 0 /etc\nf 0600 0 0 +5 " + TAG + " 3 /etc/users\n", "a size with a sign"},
        {"d 0755 0 0 /etc\n" + file + " /etc/a\n" + file + " /etc/b\n", "two files of one copy"},
        {"d 0755 0 0 /etc\n" + file + " /etc/a\nf 0600 0 0 5 " + TAG + " 2 /etc/b\n", "copies out of order"},
        {"d 0755 0 0 /etc\nf 0600 0 0 5 " + TAG + " /etc/users\n", "a file without its copy"},
        {"d 0755 0 0 /etc\nf 0600 0 0 5 " + TAG + " 03 /etc/users\n", "a copy not written plainly"},
        {"d 755 0 0 /etc\n", "a mode not written in full"},
        {"d 17777 0 0 /etc\n", "a mode too large"},
        {"d 0755 -1 0 /etc\n", "a negative owner"},
        {"d 0755 0 0 /etc\n" + file + " /etc/%41\n", "an escape that was not needed"},
        {"d 0755 0 0 /etc\n" + file + " /etc/%4\n", "an escape cut short"},
        {"d 0755 0 0 /etc\n" + file + "\n", "a file without a path"},
        {"d 0755 0 0 /etc\nx 0600 0 0 /etc/a\n", "an unknown kind"},
        {"d 0755 0 0 /etc\n\n", "an empty line"},
    };
    for (const auto& [lines, what] : cases)
        EXPECT_EQ(parsed(lines).has_value(), what == std::string_view{"a sound list"}) << what;
    EXPECT_TRUE(parsed(folders));

    const std::string heads[]{
        "kovra-backup 1\nbackup 7 " + ID + " -\n",
        "kovra-backup 3\nbackup 7 " + ID + " -\n",
        "kovra-backup 4\nid " + ID + "\n",
        "kovra-backup 4\nbackup 7 0001 -\n",
        "kovra-backup 4\nbackup +7 " + ID + " -\n",
        "kovra-backup 4\nbackup 7 " + ID + "\n",
        "kovra-backup 4\nbackup 7 " + ID + " 2026-12-29\n",
        "kovra-backup 4\nbackup 7 " + ID + " 2026-12-29 22:07:31 \n",
        "kovra-backup 4\n",
    };
    for (const std::string& head : heads)
        EXPECT_FALSE(parse_manifest(head + std::string{folders}, ROOTS)) << head;
}

// A list of the first kind has neither number nor time, one of the second kind no copies of its own; each is read
// only as its kind, so that no kind passes for another.
TEST(BackupManifest, ListsOfTheOlderKindsAreReadAsTheyWere) {
    const std::string first = "kovra-backup 2\nid " + ID + "\nd 0755 0 0 /etc\n";
    const auto read = parse_manifest(first, ROOTS, ListKind::Unnumbered);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->mark, (BackupMark{.id{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}));
    EXPECT_FALSE(parse_manifest(first, ROOTS, ListKind::Numbered));
    EXPECT_FALSE(parse_manifest(HEAD + "d 0755 0 0 /etc\n", ROOTS, ListKind::Unnumbered));

    const std::string second =
        "kovra-backup 3\nbackup 7 " + ID + " -\nd 0755 0 0 /etc\nf 0600 0 0 5 " + TAG + " /etc/users\n";
    const auto numbered = parse_manifest(second, ROOTS, ListKind::Numbered);
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->entries.back().path, "/etc/users");
    EXPECT_FALSE(parse_manifest(second, ROOTS, ListKind::Stored));
    EXPECT_NE(manifest_label(ListKind::Stored), manifest_label(ListKind::Numbered));
}

// A backup's two walks over a tree of (path, whether a folder): what the list leaves out and the list it writes.
struct Planned {
    std::vector<std::string> left_out;
    std::string list;
    size_t refused = 0;
};

Planned plan_backup(const std::vector<std::pair<std::string, bool>>& tree, uint64_t bound = MAX_MANIFEST_BYTES,
                    size_t grown = 0, std::string_view grown_in = "/etc") {
    const BackupMark mark{.number = 12, .made = "2026-12-29 22:07:31"};
    ListBudget budget{mark, bound};
    for (const auto& [path, directory] : tree)
        budget.measure(path, directory);
    Planned planned{.left_out = budget.plan()};

    // The second walk, over what may have grown since the first.
    auto now = tree;
    for (size_t extra = 0; extra < grown; ++extra)
        now.insert(grown_in == "/etc" ? now.end() : std::ranges::find(now, std::pair<std::string, bool>{"/etc", true}),
                   {base::format("{}/grown-{}", grown_in, extra), false});
    BackupManifest manifest{.mark = mark};
    uint64_t copy = 0;
    for (const auto& [path, directory] : now) {
        const auto below = [&](const std::string& home) { return path == home || path.starts_with(home + "/"); };
        if (std::ranges::any_of(planned.left_out, below))
            continue;
        if (!budget.take(path, directory)) {
            ++planned.refused;
            continue;
        }
        manifest.entries.push_back({.path = path,
                                    .directory = directory,
                                    .mode = 0644,
                                    .uid = 4294967295,
                                    .gid = 1001,
                                    .size = 18446744073709551615u,
                                    .tag = std::string(TAG_DIGITS, 'f'),
                                    .copy = directory ? 0 : UINT64_MAX - 1'000'000 + copy++});
    }
    planned.list = format_manifest(manifest);
    return planned;
}

std::vector<std::pair<std::string, bool>> homes(std::initializer_list<std::pair<std::string_view, size_t>> files) {
    std::vector<std::pair<std::string, bool>> tree{{"/home", true}};
    for (const auto& [home, count] : files) {
        tree.emplace_back(base::format("/home/{}", home), true);
        for (size_t file = 0; file < count; ++file)
            tree.emplace_back(base::format("/home/{}/{}", home, file), false);
    }
    tree.emplace_back("/etc", true);
    tree.emplace_back("/etc/users", false);
    return tree;
}

// What once made every backup fail: 1,600 files under a path of 3.5 KB of control characters, in one user's home.
TEST(ListBudget, OneUsersNamesLeaveOutOnlyHisOwnHome) {
    auto tree = homes({{"ada", 3}});
    std::string deep = "/home/veli";
    tree.emplace_back(deep, true);
    for (size_t level = 0; level < 14; ++level)
        tree.emplace_back(deep += "/" + std::string(250, '\x01'), true);
    for (size_t file = 0; file < 1600; ++file)
        tree.emplace_back(base::format("{}/{}", deep, file), false);

    const Planned planned = plan_backup(tree);
    EXPECT_EQ(planned.left_out, std::vector<std::string>{"/home/veli"});
    EXPECT_EQ(planned.refused, 0u);
    EXPECT_LE(planned.list.size(), MAX_MANIFEST_BYTES);
    const auto read = parse_manifest(planned.list, ROOTS);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries.size(), 1 + 1 + 3 + 2u); // /home, ada and her files, /etc and its file
}

TEST(ListBudget, LeavesOutAsFewHomesAsItMustLargestFirst) {
    const uint64_t bound = 4096;
    struct Case {
        std::initializer_list<std::pair<std::string_view, size_t>> files;
        std::vector<std::string> left_out;
    };
    const Case cases[] = {
        {{{"ada", 5}, {"can", 5}}, {}},
        {{{"ada", 5}, {"can", 80}, {"veli", 5}}, {"/home/can"}},
        {{{"ada", 20}, {"can", 25}, {"veli", 5}}, {"/home/can"}},
        {{{"ada", 40}, {"can", 45}, {"veli", 5}}, {"/home/can", "/home/ada"}},
    };
    for (const Case& each : cases) {
        const Planned planned = plan_backup(homes(each.files), bound);
        EXPECT_EQ(planned.left_out, each.left_out) << each.files.begin()->second;
        EXPECT_EQ(planned.refused, 0u);
        EXPECT_LE(planned.list.size(), bound);
    }
}

// Files made between the two walks cannot make the list larger than the reader takes: what no longer fits is refused.
TEST(ListBudget, WhatGrewSinceTheFirstWalkIsRefusedAndTheListStaysWithinTheBound) {
    const Planned planned = plan_backup(homes({{"ada", 40}}), 4096, 200);
    EXPECT_GT(planned.refused, 0u);
    EXPECT_LE(planned.list.size(), 4096u);
    EXPECT_TRUE(parse_manifest(planned.list, ROOTS));
}

// A plain user's home that fills the list between the two walks, walked before the accounts, costs only its own
// entries: the administrator's home and the system's files are in the list whole.
TEST(ListBudget, AHomeThatGrowsBetweenTheWalksLosesOnlyItsOwnEntries) {
    const auto tree = homes({{"ada", 30}, {"veli", 30}});
    const Planned planned = plan_backup(tree, 16384, 400, "/home/veli");
    EXPECT_EQ(planned.left_out, std::vector<std::string>{});
    EXPECT_GT(planned.refused, 0u);
    EXPECT_LE(planned.list.size(), 16384u);
    const auto read = parse_manifest(planned.list, ROOTS);
    ASSERT_TRUE(read);
    const auto listed = [&](std::string_view path) {
        return std::ranges::contains(read->entries, path, &BackupEntry::path);
    };
    for (const auto& [path, directory] : tree)
        EXPECT_TRUE(listed(path)) << path;
    EXPECT_FALSE(listed("/home/ada/grown-0"));
}

TEST(BackupHistory, KeepsTheLastMadeAndRestoredAndTellsAnOlderBackup) {
    const BackupMark first{.id{1}, .number = 1, .made = "2026-12-01 10:00:00"};
    const BackupMark second{.id{2}, .number = 2, .made = ""};
    const BackupHistory history{.made = second, .restored = first};
    EXPECT_EQ(parse_history(format_history(history)), history);
    EXPECT_EQ(format_history(history), "made 2 02000000000000000000000000000000 -\n"
                                       "restored 1 01000000000000000000000000000000 2026-12-01 10:00:00\n");
    EXPECT_EQ(parse_history("made 2 0200 -\nrestored x\n"), BackupHistory{});

    EXPECT_EQ(next_number({}), 1u);
    EXPECT_EQ(next_number(history), 3u);
    // Only the number counts, which a wrong clock does not change; a list without one is older than any.
    EXPECT_TRUE(is_older(first, history));
    EXPECT_FALSE(is_older(second, history));
    EXPECT_FALSE(is_older({.number = 3, .made = "2020-01-01 00:00:00"}, history));
    EXPECT_TRUE(is_older({.id{3}}, history));
    EXPECT_FALSE(is_older(first, {}));
}

} // namespace
