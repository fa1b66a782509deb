// `hostile SEED ROUNDS`: several processes at once make random system calls with hostile pointers and lengths. It
// passes by ending: the test then looks at the kernel and the disk.
//
// Every number is tried with wild words. A call with a row in SHAPES mostly gets plausible ones, so that it reaches
// past its first check; give each new call a row.
#include <algorithm>
#include <random>

#include "base/number.h"
#include "tests/guests/check.h"

namespace {

using namespace kovra;
using sys::Call;

constexpr int WORKERS = 4;
constexpr int CALLS_PER_WORKER = 1500;
constexpr uint64_t WORKER_LIFETIME_MS = 4000; // a call may block for good
constexpr size_t ARENA_SIZE = 128 * 1024;
constexpr uint32_t HOST_ADDRESS = 0x0A00'0202; // under the emulator's user networking
constexpr uint16_t FIRST_PORT = 7000;

// Path and Bytes fill two words: an address and a length.
enum Shape { Wild, Small, Brief, Descriptor, Address, Bytes, Path, Flags, ArgumentTable, Peer, Port, Moment };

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
    {Call::WinCreate, {Wild, Wild, Bytes}},
    {Call::WinPresent, {Small, Address, Small, Small}},
    {Call::Poll, {Address, Small, Brief}},
    {Call::Clipboard, {Brief, Bytes}},
    {Call::DesktopSet, {Path, Path}},
    {Call::KernelCommand, {Bytes}},
    {Call::Account, {Small, Path, Address}},
    {Call::Connect, {Peer, Port, Moment}},
    {Call::Listen, {Port}},
    {Call::Accept, {Descriptor, Moment}},
    {Call::Resolve, {Path}},
    {Call::Recv, {Descriptor, Bytes, Moment}},
    {Call::NetInfo, {Address}},
};

constexpr std::string_view PATHS[] = {
    "/tmp/a", "/tmp/b",    "/tmp/a/b",  "/tmp/a/b/c", "/tmp/b/a",     "tmp/../tmp/ç", "/tmp/a/..",
    "/tmp",   "/",         "",          "/etc/users", "/home",        "/boot",        "/boot/boot/kovra_os",
    "/dev",   "/dev/zero", "/dev/null", "/dev/sata0", "/bin/hostile", {"/tmp/\0", 6},
};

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

    void add_words(std::vector<uint64_t>& words, Shape shape) {
        const std::string_view path = pick(PATHS);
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
        case Path: return words.append_range(std::array{reinterpret_cast<uint64_t>(path.data()), path.size()});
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

        // These would end the worker early, or its supervisor; the log would drown.
        const bool rare = call == Call::Exec || call == Call::Log;
        if (call == Call::Exit || (rare && below(20) != 0))
            return;
        if (call == Call::Sleep)
            words[0] %= 3;
        if (call == Call::Kill && words[0] <= process::id() + WORKERS)
            words[0] = 0;

        if (sys::raw(call, words) == 0 && call == Call::Fork)
            process::exit(0);
    }

    std::mt19937_64 random_;
    uint64_t arena_;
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
    return 0;
}
