// `hostile SEED ROUNDS`: several processes at once make random system calls with hostile pointers and lengths. It
// passes by ending: the test then looks at the kernel and the disk.
//
// Every number is tried with wild words. A call with a row in SHAPES mostly gets plausible ones, so that it reaches
// past its first check; give each new call that takes arguments a row.
#include <algorithm>
#include <random>
#include <set>

#include "base/number.h"
#include "tests/guests/check.h"

namespace {

using namespace kovra;
using sys::Call;

constexpr int WORKERS = 4;
constexpr int CALLS_PER_WORKER = 1500;
constexpr uint64_t WORKER_LIFETIME_MS = 4000; // a call may block for good
constexpr uint64_t RARITY = 40;
constexpr size_t ARENA_SIZE = 128 * 1024;
constexpr uint32_t HOST_ADDRESS = 0x0A00'0202; // under the emulator's user networking
constexpr uint16_t FIRST_PORT = 7000;
constexpr uint64_t WINDOW_SIDE = 64;

enum Shape {
    Wild,
    Small,
    Brief,
    Moment,
    Descriptor,
    Flags,
    Address,
    ArgumentTable,
    Child,
    Peer,
    Port,
    Window,
    Side,
    PackedSize,
    PackedRect,

    // These fill two words: an address and a length.
    Bytes,
    Path,
    Command,
};

struct Row {
    Call call;
    std::array<Shape, 4> shapes;
};

constexpr Row SHAPES[] = {
    {Call::Write, {Descriptor, Bytes}},
    {Call::Read, {Descriptor, Bytes}},
    {Call::Sleep, {Brief}},
    {Call::Open, {Path, Flags}},
    {Call::Close, {Descriptor}},
    {Call::Seek, {Descriptor, Wild, Brief}},
    {Call::Stat, {Path, Address}},
    {Call::ReadDir, {Descriptor, Small, Address}},
    {Call::MkDir, {Path}},
    {Call::Remove, {Path}},
    {Call::Spawn, {Path, ArgumentTable, Small}},
    {Call::Exec, {Path, ArgumentTable, Small}},
    {Call::Wait, {Child, Brief}},
    {Call::Kill, {Child, Small}},
    {Call::Mmap, {Small}},
    {Call::SysInfo, {Address}},
    {Call::UserName, {Bytes}},
    {Call::GetCwd, {Bytes}},
    {Call::Tty, {Descriptor}},
    {Call::Rename, {Path, Path}},
    {Call::Chmod, {Path}},
    {Call::Chown, {Path}},
    {Call::Mount, {Path, Path}},
    {Call::Umount, {Path}},
    {Call::Rescan, {Path}},
    {Call::StatFs, {Path, Address}},
    {Call::Info, {Small, Bytes}},
    {Call::Random, {Bytes}},
    {Call::Log, {Bytes}},
    {Call::WinCreate, {Side, Side, Bytes}},
    {Call::WinPresent, {Window, Address, Side, Side}},
    {Call::WinPresentRect, {Window, Address, PackedSize, PackedRect}},
    {Call::WinEvent, {Window, Address, Brief}},
    {Call::WinClose, {Window}},
    {Call::SetKiosk, {Window, Brief}},
    {Call::Poll, {Address, Small, Brief}},
    {Call::Clipboard, {Brief, Bytes}},
    {Call::DesktopSet, {Path, Path}},
    {Call::KernelCommand, {Command}},
    {Call::Account, {Small, Path, Address}},
    {Call::Connect, {Peer, Port, Moment}},
    {Call::Listen, {Port}},
    {Call::Accept, {Descriptor, Moment}},
    {Call::Resolve, {Path}},
    {Call::Recv, {Descriptor, Bytes, Moment}},
    {Call::NetInfo, {Address}},
};

struct Timeout {
    Call call;
    size_t word;
};

constexpr Timeout TIMEOUTS[] = {
    {Call::Sleep, 0}, {Call::WinEvent, 2}, {Call::Poll, 2}, {Call::Connect, 2}, {Call::Accept, 1}, {Call::Recv, 3},
};

// These would end the worker early, take seconds, or drown the log.
constexpr Call RARE[] = {Call::Exec, Call::Resolve, Call::Account, Call::Log};

constexpr std::string_view PATHS[] = {
    "/tmp/a", "/tmp/b",    "/tmp/a/b",  "/tmp/a/b/c", "/tmp/b/a",     "tmp/../tmp/ç", "/tmp/a/..",
    "/tmp",   "/",         "",          "/etc/users", "/home",        "/boot",        "/boot/boot/kovra_os",
    "/dev",   "/dev/zero", "/dev/null", "/dev/sata0", "/bin/hostile", {"/tmp/\0", 6},
};

constexpr std::string_view COMMANDS[] = {"help", "ps", "mem", "kill 0", "fsck -y", "cat /etc/users", "", "\xFF"};

constexpr uint64_t EDGES[] = {
    0,
    1,
    0xFFF,
    0x1000,
    0x7FFF'FFFF,
    0x8000'0000,
    0xFFFF'FFFF,
    0x1'0000'0000,
    0x7FFF'FFFF'FFFF,
    0x8000'0000'0000,
    INT64_MAX,
    uint64_t{1} << 63,
    0xFFFF'8000'0010'0000,
    0xFFFF'C000'0000'0000,
    0xFFFF'FFFF'8000'0000,
    UINT64_MAX,
};

class Worker {
public:
    explicit Worker(uint64_t seed) : random_(seed), arena_(sys::call(Call::Mmap, ARENA_SIZE).value_or(0)) {}

    void run() {
        // The arena is the only memory that the kernel is invited to write, and the console stays quiet.
        for (int stream = 0; stream < 3; ++stream)
            sys::call_unchecked(Call::Close, stream);

        for (int count = 0; count < CALLS_PER_WORKER && arena_ != 0; ++count)
            make_call(below(2) == 0 ? pick(SHAPES).call : Call{below(abi::CALL_COUNT + 2)});
    }

private:
    uint64_t below(uint64_t limit) { return random_() % limit; }

    template <class T, size_t SIZE>
    const T& pick(const T (&choices)[SIZE]) {
        return choices[below(SIZE)];
    }

    uint64_t wild() {
        switch (below(5)) {
        case 0: return random_() >> below(64) << 47; // far from every mapping
        case 1: return arena_ + ARENA_SIZE - below(64);
        case 2: return reinterpret_cast<uint64_t>(pick(PATHS).data());
        case 3: return below(70'000);
        default: return pick(EDGES) - below(2);
        }
    }

    uint64_t argument_table() {
        for (abi::Argument& record : std::span{reinterpret_cast<abi::Argument*>(arena_), 8})
            record = {below(16) == 0 ? wild() : arena_, below(16) == 0 ? wild() : below(100)};
        return arena_;
    }

    // Mostly the same, so that a buffer fits its window.
    uint64_t side() { return below(4) == 0 ? below(2 * WINDOW_SIDE) : WINDOW_SIDE; }

    uint64_t packed_rect() {
        const auto field = [&] { return below(WINDOW_SIDE * 2 / 3); };
        return field() << 48 | field() << 32 | field() << 16 | field();
    }

    void add_words(std::vector<uint64_t>& words, Shape shape) {
        const auto add_text = [&](std::string_view text) {
            words.append_range(std::array{reinterpret_cast<uint64_t>(text.data()), text.size()});
        };

        switch (shape) {
        case Wild: return words.push_back(wild());
        case Small: return words.push_back(below(5));
        case Brief: return words.push_back(below(2));
        case Moment: return words.push_back(1 + below(5));
        case Peer: return words.push_back(HOST_ADDRESS + below(2));
        case Port: return words.push_back(FIRST_PORT + below(4));
        case Descriptor: return words.push_back(below(8));
        case Flags: return words.push_back(below(2) == 0 ? below(64) : 7);
        case Address: return words.push_back(arena_ + below(ARENA_SIZE));
        case ArgumentTable: return words.push_back(argument_table());
        case Bytes: return words.append_range(std::array{arena_ + below(ARENA_SIZE), below(1 << below(18))});
        case Path: return add_text(pick(PATHS));
        case Command: return add_text(pick(COMMANDS));
        case Child: return words.push_back(last_child_);
        case Window: return words.push_back(last_window_ - below(2));
        case Side: return words.push_back(side());
        case PackedSize: return words.push_back(side() << 32 | side());
        case PackedRect: return words.push_back(packed_rect());
        }
    }

    sys::Words words_for(Call call) {
        const auto row = std::ranges::find(SHAPES, call, &Row::call);
        words_.clear();
        for (const Shape shape : row != std::end(SHAPES) ? row->shapes : std::array<Shape, 4>{})
            add_words(words_, shape);

        sys::Words words{words_[0], words_[1], words_[2], words_[3]};
        if (below(4) == 0)
            words[below(words.size())] = wild();
        return words;
    }

    void make_call(Call call) {
        sys::Words words = words_for(call);

        if (call == Call::Exit || (std::ranges::contains(RARE, call) && below(RARITY) != 0))
            return;

        // A worker that waits tests nothing: a read of a silent socket gets a time-out, and most time-outs are short.
        if (call == Call::Read && sockets_.contains(words[0]))
            call = Call::Recv;
        const auto timeout = std::ranges::find(TIMEOUTS, call, &Timeout::call);
        if (timeout != std::end(TIMEOUTS) && below(RARITY) != 0)
            words[timeout->word] = 1 + words[timeout->word] % 3;

        // The other workers and the supervisor must live.
        if (call == Call::Kill && words[0] <= process::id() + WORKERS)
            words[0] = 0;

        const int64_t result = sys::raw(call, words);
        if (result == 0 && call == Call::Fork)
            process::exit(0);
        if (result >= 0)
            remember(call, result);
    }

    void remember(Call call, uint64_t result) {
        switch (call) {
        case Call::Fork:
        case Call::Spawn: last_child_ = result; break;
        case Call::WinCreate: last_window_ = result; break;
        case Call::Connect:
        case Call::Listen:
        case Call::Accept: sockets_.insert(result); break;
        case Call::Open: sockets_.erase(result); break;
        default: break;
        }
    }

    std::mt19937_64 random_;
    uint64_t arena_;
    uint64_t last_child_ = 0;
    uint64_t last_window_ = 0;
    std::set<uint64_t> sockets_;
    std::vector<uint64_t> words_ = std::vector<uint64_t>(8);
};

// Gives how many workers made all their calls.
int run_round(uint64_t seed) {
    std::vector<process::Id> workers;
    for (int index = 0; index < WORKERS; ++index)
        workers.push_back(guest::start_child([&] { Worker{seed * WORKERS + index}.run(); }));

    const process::Id timer = guest::start_child([&] {
        sys::sleep_ms(WORKER_LIFETIME_MS);
        for (const process::Id worker : workers)
            sys::call_unchecked(Call::Kill, worker, abi::SIGNAL_KILL);
    });

    const auto finished = std::ranges::count(workers, 0, process::wait);
    sys::call_unchecked(Call::Kill, timer, abi::SIGNAL_KILL);
    process::wait(timer);
    return finished;
}

} // namespace

int kovra::main(Arguments arguments) {
    // Workers start this program too, with nonsense.
    const auto seed = arguments.size() == 3 ? base::parse<uint64_t>(arguments[1]) : std::nullopt;
    const auto rounds = seed ? base::parse<int>(arguments[2]) : std::nullopt;
    if (!rounds)
        return 2;

    int finished = 0;
    for (int round = 0; round < *rounds; ++round)
        finished += run_round(*seed * 1000 + round);
    io::print("hostile: {} of {} workers made all their calls\n", finished, *rounds * WORKERS);
    if (sys::call(Call::WinCreate, WINDOW_SIDE, WINDOW_SIDE, 0, 0))
        io::print("hostile: the desktop still opens windows\n");
    return 0;
}
