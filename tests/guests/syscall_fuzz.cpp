// Every system call, for a given time, with random and hostile arguments, as whoever runs it.
//
//   syscall_fuzz SEED SECONDS   makes the calls and prints the seed and how often each call was made; then, when the
//                               desktop runs, opens a window and hands the screen back to the console
//   syscall_fuzz list SKIP...   prints every file below / that is not below a SKIP, with its size and SHA-256
//   syscall_fuzz free           prints the kernel's free memory in bytes, once it has settled
//   syscall_fuzz big-windows    makes, shows and closes large windows, and then hands the screen back as the run does
//
// Workers run in rounds. Each makes calls until the round ends and then writes its tally to a file; a timer kills a
// worker that a call still holds after that. Nobody signals the supervisor or a worker, and a worker never exits or
// execs; its forked children exit, exec and signal themselves and their own children.
#include <algorithm>
#include <random>

#include "abi/window.h"
#include "base/number.h"
#include "base/text.h"
#include "crypto/hex.h"
#include "crypto/sha256.h"
#include "tests/guests/check.h"
#include "user/src/fs.h"

namespace {

using namespace kovra;
using sys::Call;
namespace files = kovra::fs;

constexpr int WORKERS = 3;
constexpr uint64_t ROUND_MS = 8000;
constexpr uint64_t TIMER_GRACE_MS = 6000;
constexpr size_t ARENA_SIZE = 256 * 1024;
constexpr uint64_t NUMBERS = abi::CALL_COUNT + 2; // one past the table, too
constexpr int CHILD_CALLS = 60;
constexpr size_t MOST_CHILDREN = 6;
constexpr uint64_t STACK_END = 0x7FFF'FF00'0000; // what lies above is never mapped
constexpr uint32_t HOST_ADDRESS = 0x0A00'0202;   // the emulator's user network
constexpr uint16_t HOST_PORT = 7000;
constexpr std::string_view WORK = "/tmp/fz";
constexpr std::string_view TALLY = "/tmp/fz-tally";

struct Tally {
    std::array<uint64_t, NUMBERS> made{};
    std::array<uint64_t, NUMBERS> succeeded{};
    std::array<uint64_t, NUMBERS> milliseconds{};
};

constexpr std::array<std::string_view, abi::CALL_COUNT> NAMES = {
    "exit",      "write",       "read",       "uptime",      "sleep",     "time",
    "getpid",    "-",           "open",       "close",       "seek",      "stat",
    "readdir",   "mkdir",       "remove",     "spawn",       "wait",      "mmap",
    "-",         "sysinfo",     "win_create", "win_present", "win_event", "win_close",
    "kill",      "now_ns",      "connect",    "listen",      "accept",    "resolve",
    "recv",      "getuid",      "username",   "fork",        "exec",      "-",
    "-",         "-",           "getcwd",     "-",           "-",         "-",
    "-",         "-",           "tty",        "poll",        "log",       "kcmd",
    "-",         "-",           "-",          "netinfo",     "-",         "rename",
    "chmod",     "chown",       "mount",      "umount",      "rescan",    "statfs",
    "info",      "desktop_set", "random",     "clipboard",   "account",   "win_present_rect",
    "set_kiosk",
};

// Addresses that no program may reach, or that are not addresses at all.
constexpr uint64_t FORBIDDEN[] = {
    0,
    8,
    0x3F'F000,
    0x7FFF'FFFF'F000,
    0x8000'0000'0000,
    0x8000'0000'0000'0000,
    0xFFFF'8000'0000'0000,
    0xFFFF'8000'0010'0000,
    0xFFFF'C000'0000'0000,
    0xFFFF'E000'0000'0000,
    0xFFFF'FFFF'8000'0000,
    0xFFFF'FFFF'FFFF'F000,
    UINT64_MAX,
};

constexpr uint64_t LENGTHS[] = {
    0,
    1,
    15,
    16,
    255,
    256,
    4095,
    4096,
    4097,
    65'535,
    65'536,
    65'537,
    1 << 20,
    1u << 31,
    0xFFFF'FFFF,
    uint64_t{1} << 32,
    uint64_t{1} << 48,
    INT64_MAX,
    uint64_t{1} << 63,
    UINT64_MAX - 4095,
    UINT64_MAX,
};

// The shell's commands that a program may try. Those that would end the run (reboot, shutdown, console) are left out,
// and so is the other keyboard layout, under which the test could no longer type at the console.
constexpr std::string_view COMMANDS[] = {
    "help",
    "mem",
    "ps",
    "uptime",
    "whoami",
    "users",
    "df",
    "disks",
    "mount",
    "umount /boot",
    "umount /",
    "fsck",
    "fsck -y",
    "dmesg",
    "dmesg save",
    "bootcfg",
    "bootcfg add x",
    "backup /tmp/fz",
    "insmod /tmp/fz/odd",
    "lsmod",
    "aml devices",
    "aml",
    "gpu",
    "gpu mode 1x1",
    "volume 0",
    "beep 20000 1",
    "keymap tr",
    "lspci",
    "lsusb",
    "net",
    "netstat",
    "host localhost",
    "hwinfo",
    "cpu",
    "acpi",
    "battery",
    "fps",
    "reset-desktop",
    "power",
    "kill 1",
    "cat /etc/users",
    "",
    " ",
    "\xFF",
    "help \xC3",
    "ping 10.0.2.2 1",
};

constexpr std::string_view SETTINGS[] = {"wallpaper", "resolution", "action", "release", "theme", "accent", "", "\xFF"};

class Paths {
public:
    explicit Paths(std::string_view home) {
        const std::string mine{home};
        add({std::string{WORK},
             std::string{WORK} + "/a",
             std::string{WORK} + "/a/b",
             std::string{WORK} + "/odd",
             std::string{WORK} + "/script",
             std::string{WORK} + "/loop",
             std::string{WORK} + "/elf",
             std::string{WORK} + "/kernel",
             std::string{WORK} + "/huge",
             mine,
             mine + "/fz",
             mine + "/fz/c",
             "fz/a",
             "./fz/../fz/a",
             "../..",
             ".",
             "..",
             "/tmp",
             "/",
             "",
             "/etc",
             "/etc/users",
             "/etc/kovra/desktop.conf",
             "/etc/kovra-agent/config",
             "/boot",
             "/boot/boot",
             "/boot/boot/kovra.cfg",
             "/boot/boot/kovra_os",
             "/bin",
             "/bin/syscall_fuzz",
             "/home",
             "/home/ada",
             "/home/ada/.config",
             "/dev",
             "/dev/null",
             "/dev/zero",
             "/dev/dsp",
             "/dev/sata0",
             "/dev/sata0p1",
             "/dev/sata0p2",
             "sata0",
             "sata0p2",
             "/media",
             "/var",
             "/lib/modules",
             "/apps",
             "/tmp/fz/../../etc/users",
             "/tmp/fz/../../../../../../boot/boot/kovra.cfg",
             "/tmp/fz/a/./b/../../a",
             "//tmp///fz//a",
             "/tmp/fz/\xFF\xFE",
             "/tmp/fz/\xC3",
             "/tmp/fz/\xED\xA0\x80",
             "/tmp/fz/\xC0\xAF",
             "/tmp/fz/ç/ğ",
             std::string(256, 'n'),
             std::string{WORK} + "/" + std::string(300, 'n')});
        add({std::string{"/tmp/fz/\0x", 9}, std::string{"/etc/users\0", 11}, std::string{"\0", 1}});

        std::string deep{WORK};
        while (deep.size() < 4200)
            deep += "/a/..";
        for (const size_t length : {4095, 4096, 4097})
            add({deep.substr(0, length)});
        std::string up = "/tmp";
        while (up.size() < 3000)
            up += "/..";
        add({up + "/etc/users", std::string(5000, '/'), std::string(70'000, 'x')});
    }

    std::span<const std::string> all() const { return texts_; }

private:
    void add(std::initializer_list<std::string> texts) { texts_.insert(texts_.end(), texts); }

    std::vector<std::string> texts_;
};

std::string tally_path(process::Id worker) {
    return base::format("{}/{}", TALLY, worker);
}

// The supervisor and a round's workers, whom nobody signals. The supervisor writes it once all workers run.
std::string family_path(uint64_t round_seed) {
    return base::format("{}/family-{}", TALLY, round_seed);
}

struct Window {
    uint64_t id;
    std::pair<uint64_t, uint64_t> size; // as it was made
};

class Worker {
public:
    Worker(uint64_t seed, std::string_view family, const Paths& paths) : random_(seed), paths_(paths.all()) {
        for (int tries = 0; tries < 500 && !files::exists(family); ++tries)
            sys::sleep_ms(10);
        for (const std::string_view word : base::words(files::read_text(family).value_or("")))
            spared_.push_back(base::parse<process::Id>(word).value_or(0));
        spared_.push_back(process::id());
        arena_ = sys::call(Call::Mmap, ARENA_SIZE).value_or(0);
    }

    void run(uint64_t deadline_ms) {
        // The console would drown the log and wait for keys, so the descriptors begin with the worker's own.
        for (uint64_t stream = 0; stream < 3; ++stream)
            sys::call_unchecked(Call::Close, stream);
        if (arena_ == 0)
            return;
        prepare_descriptors();

        uint64_t calls = 0;
        while (sys::uptime_ms() < deadline_ms) {
            make_call(Call{below(2) == 0 ? pick(FREQUENT) : below(NUMBERS)});
            if (depth_ > 0 && ++child_calls_ > CHILD_CALLS)
                end_child();
            if (++calls % 500 == 0 && depth_ == 0)
                save_tally();
        }
        put_children_down();
        save_tally();
    }

private:
    // Calls that take long (a name server that does not answer, a disk check, a password's hash) or fill the log.
    static constexpr Call SLOW[] = {Call::Resolve, Call::KernelCommand, Call::Account, Call::Log};

    // The calls that do something with what came before them.
    static constexpr uint64_t FREQUENT[] = {1, 2, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 28, 30, 33, 53, 54, 65};

    uint64_t below(uint64_t limit) { return limit == 0 ? 0 : random_() % limit; }
    bool one_in(uint64_t chances) { return below(chances) == 0; }

    template <class Range>
    std::ranges::range_reference_t<const Range> pick(const Range& range) {
        return std::ranges::begin(range)[below(std::ranges::size(range))];
    }

    void prepare_descriptors() {
        // One of each kind: a file to write, directories, devices, a program, a listener and a connection.
        remember_descriptor(sys::call(Call::Open, std::string_view{"/tmp/fz/a/b"}, abi::OPEN_READ | abi::OPEN_WRITE));
        for (const std::string_view path : {"/tmp/fz/a", "/dev", "/dev/null", "/dev/zero", "/bin/syscall_fuzz"})
            remember_descriptor(sys::call(Call::Open, path, abi::OPEN_READ));
        for (const auto socket : {sys::call(Call::Listen, HOST_PORT + 100 + below(50)),
                                  sys::call(Call::Connect, HOST_ADDRESS, HOST_PORT, 500)}) {
            remember_descriptor(socket);
            if (socket)
                sockets_.push_back(*socket);
        }
    }

    void remember_descriptor(const Result<uint64_t>& descriptor) {
        if (descriptor && descriptors_.size() < 32)
            descriptors_.push_back(*descriptor);
    }

    // Mostly the arena, where the kernel may write; often what it must refuse.
    uint64_t address() {
        switch (below(10)) {
        case 0: return pick(FORBIDDEN) + below(3) * 8;
        case 1: return STACK_END - below(64);                 // runs into the unmapped page above the stack
        case 2: return reinterpret_cast<uint64_t>(&FREQUENT); // mapped, but not writable
        case 3: return random_();
        case 4: return arena_ + ARENA_SIZE - below(128); // runs off the end of the arena
        default: return arena_ + below(ARENA_SIZE);
        }
    }

    uint64_t length() {
        switch (below(6)) {
        case 0: return pick(LENGTHS);
        case 1: return random_();
        default: return below(uint64_t{1} << below(18));
        }
    }

    // Now and then a large part of what the kernel lets programs have, so that other calls meet a machine short of
    // memory.
    uint64_t mapping_length() {
        if (one_in(30))
            return (uint64_t{16} << 20) << below(5);
        return one_in(4) ? pick(LENGTHS) : below(1 << 20);
    }

    uint64_t small() { return one_in(8) ? pick(LENGTHS) : below(6); }

    // Kept short, so that a worker keeps calling; once in a while as long as the call allows.
    uint64_t timeout() { return one_in(60) ? pick(LENGTHS) : below(3); }

    uint64_t descriptor() {
        if (!descriptors_.empty() && below(3) != 0)
            return pick(descriptors_);
        return one_in(3) ? pick(LENGTHS) : below(70);
    }

    uint64_t window() {
        if (!windows_.empty() && below(3) != 0)
            return pick(windows_).id;
        return one_in(2) ? below(200) : pick(LENGTHS);
    }

    // Mostly the size of a window of this process, so that presents get past their first checks.
    std::pair<uint64_t, uint64_t> frame_size(uint64_t id) {
        const auto own = std::ranges::find(windows_, id, &Window::id);
        if (own != windows_.end() && !one_in(4))
            return own->size;
        return {one_in(4) ? pick(LENGTHS) : 16 + below(100), one_in(4) ? pick(LENGTHS) : 16 + below(100)};
    }

    uint64_t pid() {
        if (!children_.empty() && below(3) != 0)
            return pick(children_);
        return one_in(2) ? below(300) : pick(LENGTHS);
    }

    void add_text(sys::Words& words, size_t at, std::string_view text) {
        words[at] = reinterpret_cast<uint64_t>(text.data());
        words[at + 1] = text.size();
        switch (below(12)) {
        case 0: words[at] = address(); break;
        case 1: words[at + 1] = pick(LENGTHS); break;
        case 2: words[at + 1] = below(text.size() + 1); break;
        default: break;
        }
    }

    void add_path(sys::Words& words, size_t at) { add_text(words, at, pick(paths_)); }

    void add_buffer(sys::Words& words, size_t at) {
        words[at] = address();
        words[at + 1] = length();
    }

    uint64_t argument_table() {
        auto* records = reinterpret_cast<abi::Argument*>(arena_);
        for (size_t index = 0; index < 16; ++index) {
            const std::string& text = pick(paths_);
            records[index] = {one_in(10) ? address() : reinterpret_cast<uint64_t>(text.data()),
                              one_in(10) ? length() : text.size()};
        }
        return one_in(8) ? address() : arena_;
    }

    uint64_t packed_rect() {
        const auto field = [&] { return one_in(6) ? below(1 << 16) : below(40); };
        return field() << 48 | field() << 32 | field() << 16 | field();
    }

    sys::Words words_for(Call call) {
        sys::Words words{random_(), random_(), random_(), random_()};
        switch (call) {
        case Call::Write:
        case Call::Read:
            words[0] = descriptor();
            add_buffer(words, 1);
            break;
        case Call::Sleep: words[0] = timeout(); break;
        case Call::Open:
            add_path(words, 0);
            words[2] = one_in(4) ? random_() : below(0x40);
            break;
        case Call::Close:
        case Call::Tty:
            words[0] = descriptor();
            words[1] = one_in(2) ? abi::TTY_QUERY : random_();
            break;
        case Call::Seek:
            words[0] = descriptor();
            words[1] = one_in(2) ? below(100'000) : pick(LENGTHS);
            words[2] = one_in(8);
            break;
        case Call::Stat:
        case Call::StatFs:
            add_path(words, 0);
            words[2] = address();
            break;
        case Call::ReadDir:
            words[0] = descriptor();
            words[1] = small();
            words[2] = address();
            break;
        case Call::MkDir:
        case Call::Remove:
        case Call::Umount:
        case Call::Rescan:
        case Call::Resolve: add_path(words, 0); break;
        case Call::Chmod:
            add_path(words, 0);
            words[2] = one_in(2) ? 0777 : random_();
            break;
        case Call::Chown:
            add_path(words, 0);
            words[2] = below(2000);
            words[3] = below(2000);
            break;
        case Call::Rename:
        case Call::Mount:
        case Call::DesktopSet:
            add_path(words, 0);
            add_path(words, 2);
            break;
        case Call::Spawn:
        case Call::Exec:
            add_path(words, 0);
            words[2] = argument_table();
            words[3] = one_in(8) ? pick(LENGTHS) : below(17);
            break;
        case Call::Wait:
            words[0] = pid();
            words[1] = one_in(8) ? random_() : 0;
            break;
        case Call::Kill:
            words[0] = pid();
            words[1] = one_in(4) ? random_() : below(33);
            break;
        case Call::Mmap: words[0] = mapping_length(); break;
        case Call::SysInfo:
        case Call::NetInfo: words[0] = address(); break;
        case Call::UserName:
        case Call::GetCwd:
        case Call::Random: add_buffer(words, 0); break;
        case Call::Log: add_text(words, 0, pick(paths_)); break;
        case Call::Info:
            words[0] = small();
            add_buffer(words, 1);
            break;
        case Call::WinCreate:
            words[0] = one_in(4) ? pick(LENGTHS) : 16 + below(100);
            words[1] = one_in(4) ? pick(LENGTHS) : 16 + below(100);
            add_path(words, 2);
            break;
        case Call::WinPresent:
            words[0] = window();
            words[1] = address();
            std::tie(words[2], words[3]) = frame_size(words[0]);
            break;
        case Call::WinPresentRect: {
            words[0] = window();
            words[1] = address();
            const auto [width, height] = frame_size(words[0]);
            words[2] = width << 32 | (height & 0xFFFF'FFFF);
            words[3] = packed_rect();
            break;
        }
        case Call::WinEvent:
            words[0] = window();
            words[1] = address();
            words[2] = timeout();
            break;
        case Call::WinClose:
        case Call::SetKiosk:
            words[0] = window();
            words[1] = small();
            break;
        case Call::Poll:
            words[0] = poll_entries();
            words[1] = one_in(6) ? pick(LENGTHS) : below(66);
            words[2] = timeout();
            break;
        case Call::Clipboard:
            words[0] = small();
            add_buffer(words, 1);
            break;
        case Call::KernelCommand: add_text(words, 0, pick(COMMANDS)); break;
        case Call::Account:
            words[0] = small();
            add_path(words, 1);
            words[3] = address();
            break;
        case Call::Connect:
            words[0] = one_in(2) ? HOST_ADDRESS : random_();
            words[1] = HOST_PORT + below(3);
            words[2] = timeout();
            break;
        case Call::Listen: words[0] = one_in(2) ? HOST_PORT + below(200) : random_(); break;
        case Call::Accept:
            words[0] = descriptor();
            words[1] = timeout();
            break;
        case Call::Recv:
            words[0] = descriptor();
            add_buffer(words, 1);
            words[3] = timeout();
            break;
        default: break;
        }
        if (call == Call::DesktopSet && !one_in(4))
            add_text(words, 0, pick(SETTINGS));
        if (one_in(10))
            words[below(4)] = one_in(2) ? address() : random_();
        return words;
    }

    uint64_t poll_entries() {
        auto* entries = reinterpret_cast<abi::PollEntry*>(arena_ + ARENA_SIZE / 2);
        for (size_t index = 0; index < 66; ++index)
            entries[index] = {static_cast<uint32_t>(one_in(2) ? window() : descriptor()), uint16_t(below(3)), 0};
        return one_in(8) ? address() : reinterpret_cast<uint64_t>(entries);
    }

    // Blocking calls are bounded, so that a worker keeps calling: a wait for a child that nobody signals lasts as long
    // as the child likes.
    void shorten_waits(Call call, sys::Words& words) {
        // A child may wait as long as it asked: its parent's kill ends the wait.
        if (depth_ > 0 && one_in(4) && call != Call::Wait)
            return;
        switch (call) {
        case Call::Recv: words[3] = 1 + words[3] % 200; break;
        case Call::Accept: words[1] = 1 + words[1] % 200; break;
        case Call::Connect: words[2] = 1 + words[2] % 300; break;
        case Call::Poll: words[2] = words[2] % 300; break;
        case Call::WinEvent: words[2] = words[2] % 300; break;
        case Call::Sleep: words[0] = words[0] % 50; break;
        case Call::Wait:
            if (std::ranges::contains(children_, words[0]))
                sys::call_unchecked(Call::Kill, words[0], abi::SIGNAL_KILL);
            break;
        default: break;
        }
    }

    // False for what would end the run: a worker's own end, or a signal to the supervisor or to a worker from anyone
    // in the family. Most lines of the log are left out too, or they would drown it.
    bool allowed(Call call, const sys::Words& words) {
        if (std::ranges::contains(SLOW, call))
            return one_in(20);
        if (call == Call::Kill && std::ranges::contains(spared_, words[0]))
            return depth_ > 0 && words[0] == process::id();
        return depth_ > 0 || (call != Call::Exit && call != Call::Exec);
    }

    void make_call(Call call) {
        sys::Words words = words_for(call);
        // A socket's read waits for as long as the peer says nothing.
        if (call == Call::Read && std::ranges::contains(sockets_, words[0])) {
            call = Call::Recv;
            words[3] = 0;
        }
        if (depth_ > 0 && one_in(4))
            call = pick(std::array{Call::Exec, Call::Exit, Call::Kill});
        if (call == Call::Exec && one_in(2))
            words = exec_words();
        if (call == Call::Kill && depth_ > 0 && one_in(3))
            words[0] = process::id();
        shorten_waits(call, words);
        if (!allowed(call, words))
            return;
        if ((call == Call::Fork || call == Call::Spawn) && children_.size() >= MOST_CHILDREN)
            put_children_down();
        if (call == Call::Fork && depth_ > 1)
            return;

        const uint64_t number = std::to_underlying(call);
        ++tally_.made[number];
        if (depth_ > 0 && (call == Call::Exit || call == Call::Exec || call == Call::Kill))
            save_tally(); // the call may be this process's last
        const uint64_t started = sys::uptime_ms();
        const int64_t result = sys::raw(call, words);
        tally_.succeeded[number] += result >= 0;
        tally_.milliseconds[number] += sys::uptime_ms() - started;
        if (result == 0 && call == Call::Fork)
            return become_child();
        if (result >= 0)
            note(call, result, words);
    }

    sys::Words exec_words() {
        static constexpr std::string_view ODD[] = {"/tmp/fz/odd",    "/tmp/fz/script",   "/tmp/fz/loop", "/tmp/fz/elf",
                                                   "/tmp/fz/kernel", "/tmp/fz/huge",     "/tmp/fz",      "/dev/zero",
                                                   "/dev/null",      "/bin/syscall_fuzz"};
        const std::string_view path = pick(ODD);
        return {reinterpret_cast<uint64_t>(path.data()), path.size(), argument_table(), below(4)};
    }

    void note(Call call, uint64_t result, const sys::Words& words) {
        switch (call) {
        case Call::Fork:
        case Call::Spawn: children_.push_back(result); break;
        case Call::Wait: std::erase(children_, words[0]); break;
        case Call::WinCreate: windows_.push_back({result, {words[0], words[1]}}); break;
        case Call::Open:
            remember_descriptor(result);
            std::erase(sockets_, result);
            break;
        case Call::Listen:
        case Call::Connect:
        case Call::Accept:
            remember_descriptor(result);
            sockets_.push_back(result);
            break;
        case Call::Close:
            std::erase(descriptors_, words[0]);
            std::erase(sockets_, words[0]);
            break;
        default: break;
        }
    }

    void become_child() {
        ++depth_;
        child_calls_ = 0;
        children_.clear();
        windows_.clear();
        tally_ = {};
    }

    void end_child() {
        put_children_down();
        save_tally();
        process::exit(static_cast<int>(below(300)) - 150);
    }

    void put_children_down() {
        for (const process::Id child : children_) {
            sys::call_unchecked(Call::Kill, child, abi::SIGNAL_KILL);
            process::wait(child);
        }
        children_.clear();
    }

    void save_tally() const {
        std::string text;
        for (size_t number = 0; number < NUMBERS; ++number)
            base::append(text, "{} {} {}\n", tally_.made[number], tally_.succeeded[number],
                         tally_.milliseconds[number]);
        if (!files::write(tally_path(process::id()), text)) {
            // The worker may have used every descriptor.
            for (const uint64_t descriptor : descriptors_)
                sys::call_unchecked(Call::Close, descriptor);
            static_cast<void>(files::write(tally_path(process::id()), text));
        }
    }

    std::mt19937_64 random_;
    std::vector<process::Id> spared_;
    std::span<const std::string> paths_;
    uint64_t arena_ = 0;
    int depth_ = 0;
    int child_calls_ = 0;
    Tally tally_;
    std::vector<uint64_t> descriptors_;
    std::vector<Window> windows_;
    std::vector<process::Id> children_;
    std::vector<uint64_t> sockets_;
};

// Files that a program may try to run, and that the loader must refuse or survive.
void prepare_work(std::string_view home) {
    for (const std::string& folder :
         {std::string{WORK}, std::string{WORK} + "/a/", std::string{TALLY}, std::string{home} + "/fz"})
        sys::call_unchecked(Call::MkDir, std::string_view{folder}.substr(0, folder.size() - folder.ends_with('/')));

    // This program with its first segment moved into the kernel's half, then grown to nearly 2^64 bytes, then cut
    // off after its headers.
    const std::vector<uint8_t> program = files::read("/bin/syscall_fuzz").value_or(std::vector<uint8_t>(64));
    const uint64_t first_header = program.size() >= 64 ? base::load_le<uint64_t>(program, 0x20) : UINT64_MAX;
    std::vector<uint8_t> kernel_half = program;
    std::vector<uint8_t> huge = program;
    if (first_header < program.size() && program.size() - first_header >= 56) {
        base::store_le<uint64_t>(kernel_half, first_header + 16, 0xFFFF'8000'0000'0000);
        base::store_le<uint64_t>(huge, first_header + 40, UINT64_MAX - 0xFFF);
    }
    const std::vector<uint8_t> cut(program.begin(), program.begin() + std::min<size_t>(program.size(), 120));
    std::vector<uint8_t> noise(3000);
    static_cast<void>(sys::random(noise));

    const std::pair<std::string_view, base::Bytes> files[] = {
        {"/tmp/fz/a/b", base::as_bytes(std::string_view{"bytes"})},
        {"/tmp/fz/odd", noise},
        {"/tmp/fz/script", base::as_bytes(std::string_view{"#!/tmp/fz/script\n"})},
        {"/tmp/fz/loop", base::as_bytes(std::string_view{"#!/tmp/fz/odd -x\n"})},
        {"/tmp/fz/elf", cut},
        {"/tmp/fz/kernel", kernel_half},
        {"/tmp/fz/huge", huge},
    };
    for (const auto& [path, bytes] : files) {
        static_cast<void>(files::write(path, bytes));
        sys::call_unchecked(Call::Chmod, path, 0755);
    }
}

void remove_tree(const std::string& path) {
    for (const files::DirEntry& entry : files::read_dir(path).value_or(std::vector<files::DirEntry>{})) {
        if (entry.name != "." && entry.name != "..")
            remove_tree(path + "/" + entry.name);
    }
    sys::call_unchecked(Call::Chmod, path, 0700);
    sys::call_unchecked(Call::Remove, path);
}

void add_tally(Tally& sum, const std::string& path) {
    const std::string text = files::read_text(path).value_or("");
    size_t number = 0;
    for (const std::string_view line : base::lines(text)) {
        const auto fields = base::words(line);
        if (number < NUMBERS && fields.size() == 3) {
            sum.made[number] += base::parse<uint64_t>(fields[0]).value_or(0);
            sum.succeeded[number] += base::parse<uint64_t>(fields[1]).value_or(0);
            sum.milliseconds[number] += base::parse<uint64_t>(fields[2]).value_or(0);
        }
        ++number;
    }
}

// A worker that the timer killed leaves its children behind, perhaps in a long wait. Every process started since the
// round's first worker is the fuzzer's own, and the kernel refuses a signal to anybody else's.
void end_stragglers(process::Id first) {
    const process::Id last = guest::start_child([] {});
    process::wait(last);
    for (process::Id pid = first; pid < last; ++pid)
        sys::call_unchecked(Call::Kill, pid, abi::SIGNAL_KILL);
}

struct RoundResult {
    int timed_out = 0;
    int faulted = 0;
};

RoundResult run_round(uint64_t seed, uint64_t end_ms, const Paths& paths, Tally& tally) {
    const std::string family = family_path(seed);
    std::vector<process::Id> workers;
    for (int index = 0; index < WORKERS; ++index)
        workers.push_back(guest::start_child([&] { Worker{seed * 7919 + index, family, paths}.run(end_ms); }));

    std::string pids = base::format("{}", process::id());
    for (const process::Id worker : workers)
        base::append(pids, " {}", worker);
    static_cast<void>(files::write(family, pids));

    const process::Id timer = guest::start_child([&] {
        sys::sleep_ms(end_ms - std::min(end_ms, sys::uptime_ms()) + TIMER_GRACE_MS);
        for (const process::Id worker : workers)
            sys::call_unchecked(Call::Kill, worker, abi::SIGNAL_KILL);
    });

    RoundResult result;
    for (const process::Id worker : workers) {
        const int64_t status = process::wait(worker);
        result.timed_out += status == -abi::SIGNAL_KILL;
        if (status != 0 && status != -abi::SIGNAL_KILL) {
            ++result.faulted;
            io::print("syscall_fuzz: worker {} ended with status {}\n", worker, status);
        }
    }
    sys::call_unchecked(Call::Kill, timer, abi::SIGNAL_KILL);
    process::wait(timer);
    end_stragglers(workers.front());

    // The workers' forked children left theirs too.
    for (const files::DirEntry& entry : files::read_dir(TALLY).value_or(std::vector<files::DirEntry>{})) {
        const std::string path = base::format("{}/{}", TALLY, entry.name);
        if (entry.stat.kind == abi::FileKind::File) {
            if (!entry.name.starts_with("family-"))
                add_tally(tally, path);
            sys::call_unchecked(Call::Remove, std::string_view{path});
        }
    }
    return result;
}

// The kernel's heap gives pages back a moment after a free, so free memory counts once it has stopped growing.
uint64_t settled_free_memory() {
    constexpr uint64_t STEP_MS = 300;
    constexpr uint64_t STILL = 64 * 1024;

    uint64_t bytes = sys::sysinfo().free_memory;
    for (int tries = 0; tries < 20; ++tries) {
        sys::sleep_ms(STEP_MS);
        const uint64_t now = sys::sysinfo().free_memory;
        if (now < bytes + STILL)
            return std::max(now, bytes);
        bytes = now;
    }
    return bytes;
}

// A desktop that a call left stuck would neither show the window nor stop.
void hand_back_the_screen() {
    constexpr uint32_t SIDE = 32;
    static std::array<uint32_t, SIDE * SIDE> pixels;
    const auto window = sys::call(Call::WinCreate, SIDE, SIDE, std::string_view{"syscall_fuzz"});
    const bool shown = window && sys::call(Call::WinPresent, *window, pixels.data(), SIDE, SIDE);
    io::print("syscall_fuzz: {}\n", shown ? "the desktop still opens windows" : "WRONG: no window");
    sys::call_unchecked(Call::KernelCommand, std::string_view{"console"});
}

int fuzz(uint64_t seed, uint64_t seconds) {
    const std::string home = files::join("/home", process::username());
    io::print("syscall_fuzz: seed {} for {} s as uid {}\n", seed, seconds, process::uid());
    prepare_work(home);

    const Paths paths{home};
    Tally tally;
    RoundResult total;
    int rounds = 0;
    const uint64_t end_ms = sys::uptime_ms() + seconds * 1000;
    for (uint64_t now = sys::uptime_ms(); now < end_ms; now = sys::uptime_ms(), ++rounds) {
        const RoundResult round = run_round(seed * 1000 + rounds, std::min(end_ms, now + ROUND_MS), paths, tally);
        total.timed_out += round.timed_out;
        total.faulted += round.faulted;
    }

    uint64_t all = 0;
    for (size_t number = 0; number < NUMBERS; ++number) {
        const std::string_view name = number < NAMES.size() ? NAMES[number] : "-";
        io::print("syscall_fuzz: call {} {} made {} succeeded {} took {} ms\n", number, name, tally.made[number],
                  tally.succeeded[number], tally.milliseconds[number]);
        all += tally.made[number];
    }
    remove_tree(std::string{WORK});
    remove_tree(std::string{TALLY});
    remove_tree(home + "/fz");
    io::print("syscall_fuzz: {} calls in {} rounds, {} workers stopped by the timer, {} faulted\n", all, rounds,
              total.timed_out, total.faulted);
    if (sys::info(abi::InfoSelector::Desktop))
        hand_back_the_screen();
    return total.faulted == 0 ? 0 : 1;
}

// The folders to skip are left out with all they hold.
// Each window takes the kernel a picture of its own size, which it gives back at the close. Free memory before and
// after is for the caller to measure, with the desktop stopped: a desktop that starts takes memory of its own.
int show_big_windows() {
    constexpr uint32_t WIDTH = 1280;
    constexpr uint32_t HEIGHT = 720;
    constexpr size_t COUNT = 4;

    // The program is started before the desktop.
    for (int tries = 0; tries < 500 && !sys::info(abi::InfoSelector::Desktop); ++tries)
        sys::sleep_ms(20);

    std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0x00'20'40'60);
    const uint64_t before = sys::sysinfo().free_memory;
    std::vector<uint64_t> windows;
    for (size_t count = 0; count < COUNT; ++count) {
        const auto window = sys::call(Call::WinCreate, WIDTH, HEIGHT, std::string_view{"büyük"});
        if (window && sys::call(Call::WinPresent, *window, pixels.data(), WIDTH, HEIGHT))
            windows.push_back(*window);
    }
    const uint64_t during = sys::sysinfo().free_memory;
    for (const uint64_t window : windows)
        sys::call_unchecked(Call::WinClose, window);

    io::print("syscall_fuzz: {} windows of {} bytes took {} bytes\n", windows.size(), WIDTH * HEIGHT * 4,
              static_cast<int64_t>(before - during));
    hand_back_the_screen();
    return windows.size() == COUNT ? 0 : 1;
}

void list_below(const std::string& path, std::span<const std::string_view> skipped) {
    const auto entries = files::read_dir(path);
    if (!entries)
        return io::print("{} unreadable {}\n", path, std::to_underlying(entries.error()));

    for (const files::DirEntry& entry : *entries) {
        if (entry.name == "." || entry.name == "..")
            continue;

        const std::string child = path == "/" ? "/" + entry.name : path + "/" + entry.name;
        const sys::Stat& stat = entry.stat;
        if (std::ranges::contains(skipped, child))
            continue;
        if (stat.kind == abi::FileKind::Directory) {
            io::print("{} dir {:o} {} {}\n", child, stat.mode, stat.uid, stat.gid);
            list_below(child, skipped);
            continue;
        }

        crypto::Sha256 digest;
        if (const auto file = files::File::open(child); file && stat.kind == abi::FileKind::File) {
            std::vector<uint8_t> piece(abi::MAX_TRANSFER_BYTES);
            while (const size_t count = file->read(piece).value_or(0))
                digest.update(std::span{piece}.first(count));
        }
        io::print("{} {:o} {} {} {} {}\n", child, stat.mode, stat.uid, stat.gid, stat.size,
                  crypto::to_hex(digest.finish()));
    }
}

} // namespace

int kovra::main(Arguments arguments) {
    if (arguments.size() >= 2 && arguments[1] == "list") {
        list_below("/", arguments.subspan(2));
        io::print("syscall_fuzz: listed\n");
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == "free") {
        io::print("syscall_fuzz: free {}\n", settled_free_memory());
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == "big-windows")
        return show_big_windows();

    const auto seed = arguments.size() == 3 ? base::parse<uint64_t>(arguments[1]) : std::nullopt;
    const auto seconds = seed ? base::parse<uint64_t>(arguments[2]) : std::nullopt;
    return seconds ? fuzz(*seed, *seconds) : 2;
}
