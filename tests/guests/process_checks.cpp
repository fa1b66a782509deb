// Checks processes from the inside: starting, memory, registers, faults and signals.
#include <algorithm>

#include "base/number.h"
#include "base/text.h"
#include "tests/guests/check.h"
#include "user/src/fs.h"

namespace kovra {
namespace {

using guest::fails_with;
using guest::start_child;
using guest::status_of_child;
using sys::Call;
using sys::call;
using Words = std::vector<std::string_view>;

constexpr std::string_view SELF = "/bin/process_checks";
constexpr uint64_t KERNEL_ADDRESS = 0xFFFF'FFFF'8000'0000;
constexpr uint64_t PAGE = 4096;

constexpr int64_t exception(int vector) {
    return abi::EXCEPTION_STATUS_BASE - vector;
}

int64_t run(std::string_view path, const Words& words) {
    const auto child = process::spawn(path, words);
    return child ? process::wait(*child) : std::to_underlying(child.error());
}

uint8_t* map(uint64_t length) {
    return reinterpret_cast<uint8_t*>(call(Call::Mmap, length).value_or(0));
}

// Maps pages until the kernel says no, so that every allocation after this fails.
void take_all_memory() {
    for (uint64_t size = 64 << 20; size >= PAGE; size /= 4) {
        while (map(size)) {
        }
    }
}

// The words that the program, started in some way, says that it got.
std::string recorded_arguments() {
    return fs::read_text("/tmp/arguments").value_or("none");
}

void install(std::string_view path, std::string_view contents) {
    CHECK(fs::write(path, contents) && fs::chmod(path, 0755));
}

void starting(Arguments) {
    CHECK(run(SELF, {"name", "record", "", "iki söz"}) == 0 && recorded_arguments() == "|iki söz");
    CHECK(run("bin/../bin/process_checks", {"name", "exit", "7"}) == 7);
    CHECK(run(SELF, {"name", "exit", "-3"}) == -3);
    CHECK(run(SELF, {}) == 100);

    const std::string longest(abi::MAX_ARGUMENT_BYTES - 7, 'x');
    CHECK(run(SELF, {"n", "record", longest}) == 0 && recorded_arguments() == longest);
    CHECK(fails_with(process::spawn(SELF, Words{"nn", "record", longest}), Errno::TooBig));
    CHECK(fails_with(process::spawn(SELF, Words(abi::MAX_ARGUMENTS + 1)), Errno::TooBig));

    install("/tmp/script", "#!/bin/process_checks  record extra\nthe rest");
    install("/tmp/nested", "#!/tmp/script\n");
    install("/tmp/relative", "#!bin/process_checks\n");
    install("/tmp/cut", fs::read_text(SELF)->substr(0, 5000));
    CHECK(run("/tmp/script", {"script", "own"}) == 0 && recorded_arguments() == "extra|/tmp/script|own");
    for (const std::string_view path : {"/tmp/nested", "/tmp/relative", "/tmp/cut"})
        CHECK(fails_with(process::spawn(path, {}), Errno::BadExecutable));

    CHECK(fails_with(process::spawn("/tmp/arguments", {}), Errno::AccessDenied));
    CHECK(fails_with(process::spawn("/tmp/missing", {}), Errno::NotFound));
    CHECK(fails_with(call(Call::Wait, process::id()), Errno::NoChild));
    CHECK(process::cwd() == "/");
}

void forking(Arguments) {
    uint8_t* page = map(PAGE);
    *page = 1;
    const auto shared = fs::File::open("/tmp/shared", fs::REPLACE);
    const process::Id parent = process::id();

    CHECK(status_of_child([&] {
              CHECK(process::id() != parent && *page == 1 && map(PAGE) > page);
              *page = 2;
              CHECK(shared->write_all(base::as_bytes("child, ")));
          }) == 0);
    CHECK(*page == 1);
    CHECK(shared->write_all(base::as_bytes("parent")) && fs::read_text("/tmp/shared") == "child, parent");

    // A failed exec leaves the program as it was; one that succeeds keeps its id and its descriptors.
    const process::Id child = start_child([] {
        CHECK(process::exec("/tmp/missing", {}) == Errno::NotFound);
        CHECK(call(Call::Close, 1));
        const auto output = fs::File::open("/tmp/output", fs::REPLACE);
        CHECK(output->descriptor() == 1 && !io::is_terminal(1));
        process::exec(SELF, Words{"name", "print-id"});
    });
    CHECK(process::wait(child) == 0 && fs::read_text("/tmp/output") == base::format("{}", child));
    CHECK(fails_with(call(Call::Wait, child), Errno::NoChild));
}

void memory(Arguments) {
    uint8_t* first = map(0);
    uint8_t* second = map(PAGE + 1);
    CHECK(second == first + PAGE && std::count(first, first + 3 * PAGE, 0) == 3 * PAGE);
    CHECK(fails_with(call(Call::Mmap, abi::MAX_MAPPING_BYTES + 1), Errno::NoMemory));

    // A record that runs off the mapping is refused whole.
    uint8_t* last_bytes = second + 2 * PAGE - 24;
    CHECK(fails_with(call(Call::SysInfo, last_bytes), Errno::BadAddress) &&
          std::count(last_bytes, last_bytes + 24, 0) == 24);
    CHECK(fails_with(call(Call::Random, SELF), Errno::BadAddress));
    CHECK(fails_with(call(Call::Write, 1, KERNEL_ADDRESS, 8), Errno::BadAddress));
    CHECK(fails_with(call(Call::Write, 1, UINT64_MAX - 3, 8), Errno::BadAddress));

    std::array<uint8_t, 40> random{}, other{};
    CHECK(sys::random(random) && sys::random(other) && random != other);

    // With all the memory that programs may have taken, the kernel still works and says no.
    CHECK(status_of_child([] {
              take_all_memory();
              CHECK(fails_with(process::fork(), Errno::NoMemory));
              CHECK(fails_with(call(Call::Spawn, SELF, 0, 0), Errno::NoMemory));
              CHECK(fs::exists(SELF));
          }) == 0);
}

void faults(Arguments) {
    constexpr int DIVIDE = 0, DEBUG = 1, INVALID_OPCODE = 6, PROTECTION = 13, PAGE_FAULT = 14;

    struct Case {
        void (*misdeed)();
        int64_t status;
    };

    const Case cases[] = {
        {[] { asm volatile("xor %%ecx, %%ecx; div %%ecx"
                           :
                           :
                           : "eax", "ecx", "edx"); }, exception(DIVIDE)},
        {[] { __builtin_trap(); }, exception(INVALID_OPCODE)},
        {[] { asm volatile("int $240"); }, exception(PROTECTION)},
        {[] { asm volatile("outb %al, $0x64"); }, exception(PROTECTION)},
        {[] { *reinterpret_cast<volatile char*>(KERNEL_ADDRESS); }, exception(PAGE_FAULT)},
        {[] { *reinterpret_cast<volatile char*>(&kovra::main) = 0; }, exception(PAGE_FAULT)},
        {[] { reinterpret_cast<void (*)()>(&(*map(PAGE) = 0xC3))(); }, exception(PAGE_FAULT)},
        {[] { asm volatile("1: call 1b"); }, exception(PAGE_FAULT)},

        // The library's panics: running out of memory, and a count of arguments whose size overflows.
        {[] {
             take_all_memory();
             for (;;) {
                 auto* block = new std::array<uint8_t, 64 * 1024>;
                 asm volatile("" : : "r"(block) : "memory");
             }
         },
         process::PANIC_STATUS},
        {[] {
             const abi::Argument record{};
             process::collect_args({&record, SIZE_MAX / sizeof(abi::Argument)});
         },
         process::PANIC_STATUS},

        // Single-stepping into the kernel, and entering it with no stack and every flag against it.
        {[] { asm volatile("mov $31, %eax; pushf; orl $0x100, (%rsp); popf; syscall; nop"); }, exception(DEBUG)},
        {[] {
             asm volatile("pushf; orl $0x44400, (%rsp); popf; mov %ss, %eax; mov %eax, %gs; mov $-1, %rsp\n"
                          "mov $4, %eax; mov $5, %edi; syscall; mov $5000000, %ecx; 1: loop 1b\n"
                          "xor %eax, %eax; mov $9, %edi; syscall");
         },
         9},
    };

    for (const auto [misdeed, status] : cases) {
        const int64_t seen = status_of_child(misdeed);
        guest::check(seen == status, base::format("status {}, not {}", status, seen));
    }
}

// Fills the registers that a call must preserve, sleeps, and says whether they all still hold `mark`.
bool registers_survive_sleep(uint64_t mark) {
    uint64_t differences;
    asm volatile(
        ".irp name, rsi, rdx, r8, r9, r10, r12, r13, r14, r15\n mov %%rbx, %%\\name\n .endr\n"
        ".irp name, xmm0, xmm7, xmm15\n movq %%rbx, %%\\name\n .endr\n"
        "mov $4, %%eax; mov $1, %%edi; syscall\n"
        "lea -1(%%rdi), %%rax\n"
        ".irp name, rsi, rdx, r8, r9, r10, r12, r13, r14, r15\n xor %%rbx, %%\\name; or %%\\name, %%rax\n .endr\n"
        ".irp name, xmm0, xmm7, xmm15\n movq %%\\name, %%rcx; xor %%rbx, %%rcx; or %%rcx, %%rax\n .endr\n"
        : "=&a"(differences)
        : "b"(mark)
        : "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "xmm0", "xmm7", "xmm15");
    return differences == 0;
}

void registers(Arguments) {
    constexpr unsigned DEFAULT_SSE_CONTROL = 0x1F80;
    constexpr unsigned ROUND_TO_ZERO = 0x6000;

    std::vector<process::Id> children;
    for (uint64_t mark = 1; mark <= 6; ++mark) {
        children.push_back(start_child([=] {
            for (int round = 0; round < 50; ++round)
                CHECK(registers_survive_sleep(mark * 0x0101'0101'0101'0101));
        }));
    }
    for (const process::Id child : children)
        CHECK(process::wait(child) == 0);

    // A fork inherits the floating-point state, and a new program does not.
    __builtin_ia32_ldmxcsr(DEFAULT_SSE_CONTROL | ROUND_TO_ZERO);
    CHECK(status_of_child([] { process::exit(__builtin_ia32_stmxcsr()); }) == (DEFAULT_SSE_CONTROL | ROUND_TO_ZERO));
    CHECK(status_of_child([] { process::exec(SELF, Words{"name", "sse-control"}); }) == DEFAULT_SSE_CONTROL);
}

void signals(Arguments) {
    void (*const ways_to_wait[])() = {
        [] { asm volatile("1: jmp 1b"); },
        [] {
            for (;;)
                sys::sleep_ms(UINT64_MAX);
        },
        [] { io::prompt(""); },
        [] { process::wait(start_child([] { sys::sleep_ms(300); })), io::prompt(""); },
    };

    for (uint8_t signal = 2; const auto wait : ways_to_wait) {
        const process::Id child = start_child(wait);
        sys::sleep_ms(30);
        CHECK(fails_with(call(Call::Kill, child, abi::MAX_SIGNAL + 1), Errno::Invalid));
        CHECK(call(Call::Kill, child, signal) && process::wait(child) == -signal);
        CHECK(fails_with(call(Call::Kill, child, signal++), Errno::NoSuchProcess));
    }

    // Forking without end meets a limit, and the kernel is none the worse.
    std::vector<process::Id> children;
    Result<process::Id> child;
    while ((child = process::fork()) && *child != 0)
        children.push_back(*child);
    if (child)
        ways_to_wait[1]();

    CHECK(child.error() == Errno::NoMemory && children.size() > 100);
    for (const process::Id sleeper : children)
        CHECK(call(Call::Kill, sleeper, abi::SIGNAL_KILL) && process::wait(sleeper) == -abi::SIGNAL_KILL);
}

// The table is sized by memory: on a machine of 512 MiB one user's program has 400 children at once.
void hundreds(Arguments) {
    std::vector<process::Id> children;
    for (int count = 0; count < 400; ++count) {
        const auto child = process::fork();
        if (!child)
            break;
        if (*child == 0) {
            sys::sleep_ms(600'000);
            process::exit(0);
        }
        children.push_back(*child);
    }
    CHECK(children.size() == 400);
    for (const process::Id sleeper : children)
        CHECK(call(Call::Kill, sleeper, abi::SIGNAL_KILL) && process::wait(sleeper) == -abi::SIGNAL_KILL);
}

void churn(Arguments) {
    for (int round = 0; round < 500; ++round) {
        CHECK(run(SELF, {"name", "exit", "1"}) == 1);
        CHECK(status_of_child([] { process::exec(SELF, Words{"name", "exit", "2"}); }) == 2);
    }
}

// Reads in small pieces, to show that the rest of a line is kept.
void console(Arguments) {
    CHECK(io::is_terminal(io::STANDARD_INPUT));
    io::print("type: ");

    std::vector<std::string> pieces;
    std::array<uint8_t, 4> piece;
    while (const uint64_t count = call(Call::Read, io::STANDARD_INPUT, piece).value())
        pieces.emplace_back(base::as_text(piece).substr(0, count));
    io::print("read [{}]\n", base::join(pieces, "|"));
}

constexpr guest::Command COMMANDS[] = {
    {"starting", starting},
    {"forking", forking},
    {"hundreds", hundreds},
    {"memory", memory},
    {"faults", faults},
    {"registers", registers},
    {"signals", signals},
    {"churn", churn},
    {"console", console},

    // What the checks above start.
    {"record", [](Arguments rest) { CHECK(fs::write("/tmp/arguments", base::join(rest, "|"))); }},
    {"exit", [](Arguments rest) { process::exit(base::parse<int>(rest[0]).value()); }},
    {"print-id", [](Arguments) { io::print("{}", process::id()); }},
    {"sse-control", [](Arguments) { process::exit(__builtin_ia32_stmxcsr()); }},
};

} // namespace
} // namespace kovra

int kovra::main(Arguments arguments) {
    return guest::run_command(COMMANDS, arguments);
}
