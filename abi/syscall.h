// The system calls: their numbers, errors and records. docs/system-calls.md tells what each does.
//
// The number goes in rax and the arguments in rdi, rsi, rdx and r10; the result comes back in rax, and only rcx and
// r11 are lost. A text crosses as two words, its address and its length.
#pragma once

#include <array>
#include <cstdint>

namespace abi {

enum class Call : uint64_t {
    Exit = 0,
    Write = 1,
    Read = 2,
    Uptime = 3,
    Sleep = 4,
    Time = 5,
    GetPid = 6,
    Open = 8,
    Close = 9,
    Seek = 10,
    Stat = 11,
    ReadDir = 12,
    MkDir = 13,
    Remove = 14,
    Spawn = 15,
    Wait = 16,
    Mmap = 17,
    SysInfo = 19,
    WinCreate = 20,
    WinPresent = 21,
    WinEvent = 22,
    WinClose = 23,
    Kill = 24,
    NowNs = 25,
    Connect = 26,
    Listen = 27,
    Accept = 28,
    Resolve = 29,
    Recv = 30,
    GetUid = 31,
    UserName = 32,
    Fork = 33,
    Exec = 34,
    GetCwd = 38,
    Tty = 44,
    Poll = 45,
    Log = 46,
    KernelCommand = 47,
    NetInfo = 51,
    Rename = 53,
    Chmod = 54,
    Chown = 55,
    Mount = 56,
    Umount = 57,
    Rescan = 58,
    StatFs = 59,
    Info = 60,
    DesktopSet = 61,
    Random = 62,
    Clipboard = 63,
    Account = 64,
    WinPresentRect = 65,
    SetKiosk = 66,
};

constexpr uint64_t CALL_COUNT = 67;

// A failed call returns one of these; every result from 0 up is a success.
enum class Errno : int64_t {
    NotPermitted = -1,
    NotFound = -2,
    NoSuchProcess = -3,
    Interrupted = -4,
    Io = -5,
    TooBig = -7,
    BadExecutable = -8,
    BadDescriptor = -9,
    NoChild = -10,
    WouldBlock = -11,
    NoMemory = -12,
    AccessDenied = -13,
    BadAddress = -14,
    Busy = -16,
    Exists = -17,
    NoDevice = -19,
    NotDirectory = -20,
    IsDirectory = -21,
    Invalid = -22,
    TooManyDescriptors = -24,
    NotTerminal = -25,
    NoSpace = -28,
    ReadOnly = -30,
    OutOfRange = -34,
    NameTooLong = -36,
    NoSuchCall = -38,
    NotEmpty = -39,
    NotSupported = -95,
    AddressInUse = -98,
    NetworkUnreachable = -101,
    ConnectionReset = -104,
    NotConnected = -107,
    TimedOut = -110,
    ConnectionRefused = -111,
};

constexpr uint64_t MAX_PATH_BYTES = 4096;
constexpr uint64_t MAX_DESCRIPTORS = 64;
constexpr uint64_t MAX_ARGUMENTS = 256;
constexpr uint64_t MAX_ARGUMENT_BYTES = 32 * 1024; // all of them together
constexpr uint64_t MAX_TRANSFER_BYTES = 64 * 1024; // of one read
constexpr uint64_t MAX_MAPPING_BYTES = 256 * 1024 * 1024;
constexpr uint64_t MAX_RANDOM_BYTES = 4096;
constexpr uint64_t MAX_LOG_BYTES = 1024;
constexpr uint64_t MAX_COMMAND_BYTES = 1024; // of a kernel command; a longer one is refused
constexpr uint64_t MAX_SLEEP_MS = 60'000;
constexpr uint64_t MAX_POLL_ENTRIES = 64;

constexpr uint32_t OPEN_READ = 0x01;
constexpr uint32_t OPEN_WRITE = 0x02;
constexpr uint32_t OPEN_CREATE = 0x04;
constexpr uint32_t OPEN_TRUNCATE = 0x08;
constexpr uint32_t OPEN_APPEND = 0x10;
constexpr uint32_t OPEN_DIRECTORY = 0x20; // says what the caller means to do, and has no effect

constexpr uint64_t SEEK_FROM_START = 0;

// The mode of `Tty` that only asks whether the descriptor is a terminal.
constexpr uint32_t TTY_QUERY = 0xFFFF'FFFF;

constexpr uint8_t SIGNAL_KILL = 9;
constexpr uint8_t MAX_SIGNAL = 31;

// A program that a signal ends has the status -signal; one that faults has this minus the exception's vector.
constexpr int64_t EXCEPTION_STATUS_BASE = -128;

enum class InfoSelector : uint64_t { CommandLine, Storage, Desktop, Hardware };

// A program starts with the count of its arguments in rdi and the address of as many of these in rsi.
struct Argument {
    uint64_t address;
    uint64_t length;
};

enum class FileKind : uint32_t { File, Directory, Device };

struct Stat {
    FileKind kind;
    uint32_t read_only;
    uint64_t size;
    uint32_t mode;
    uint32_t uid;
    uint32_t gid;
    uint32_t mtime;
    uint32_t block_size;
    uint32_t spare;
};
static_assert(sizeof(Stat) == 40);

// The longest name that a listing gives: 255 UTF-16 units of a FAT32 or exFAT name, each of which takes at most three
// bytes of UTF-8 (a pair of units takes four), or the 255 bytes of an ext2 name.
constexpr size_t MAX_NAME_BYTES = 255 * 3;

struct Dirent {
    FileKind kind;
    uint32_t name_length;
    uint64_t size;
    uint32_t mode;
    uint32_t uid;
    uint32_t gid;
    uint32_t mtime;
    std::array<char, MAX_NAME_BYTES + 3> name; // the rest of the record is padding
};
static_assert(sizeof(Dirent) == 800);

struct StatFs {
    uint64_t total_bytes;
    uint64_t free_bytes;
};

struct SysInfo {
    uint64_t reserved_head;
    uint64_t total_memory; // bytes
    uint64_t free_memory;
    std::array<uint64_t, 13> reserved;
    uint32_t screen_width; // both 0 without a display
    uint32_t screen_height;
};
static_assert(sizeof(SysInfo) == 136);

struct PollEntry {
    static constexpr uint16_t WINDOW = 1; // any other kind is a descriptor

    uint32_t id;
    uint16_t kind;
    uint16_t ready;
};

// In an address the first octet is the most significant byte.
struct NetInfo {
    uint32_t address;
    uint32_t netmask;
    uint32_t gateway;
    uint32_t dns; // 0 when there is none
};

} // namespace abi
