#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "base/format.h"
#include "base/text.h"
#include "fs/path.h"
#include "user/host/host.h"

namespace kovra::host {

std::string ROOT = getenv("KOVRA_ROOT") ? getenv("KOVRA_ROOT") : "";
std::function<std::optional<int64_t>(sys::Call, const sys::Words&)> INTERCEPT;

std::string_view text_at(const sys::Words& words, size_t index) {
    return {reinterpret_cast<const char*>(words[index]), words[index + 1]};
}

namespace {

using sys::Call;
using sys::Words;

const auto STARTED = std::chrono::steady_clock::now();

template <class T = void>
T* pointer(uint64_t word) {
    return reinterpret_cast<T*>(word);
}

// The error numbers are the same on both systems.
int64_t checked(int64_t result) {
    return result < 0 ? -errno : result;
}

std::string path_at(const Words& words, size_t index = 0) {
    const std::string_view path = text_at(words, index);
    return path.starts_with('/') && !ROOT.empty() ? ROOT + std::string(path) : std::string(path);
}

// As the kernel gives a name or a path: whole, or -34 when it does not fit.
int64_t copy_out(std::string_view text, const Words& words) {
    if (text.size() > words[1])
        return std::to_underlying(abi::Errno::OutOfRange);
    return text.copy(pointer<char>(words[0]), words[1]);
}

int64_t now_ns(const Words&) {
    return std::chrono::nanoseconds(std::chrono::steady_clock::now() - STARTED).count();
}

int64_t sleep(const Words& words) {
    std::this_thread::sleep_for(std::chrono::milliseconds(words[0]));
    return 0;
}

int64_t map_memory(const Words& words) {
    if (words[0] > abi::MAX_MAPPING_BYTES)
        return -ENOMEM;
    void* start =
        mmap(nullptr, std::max<size_t>(words[0], 1), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return checked(reinterpret_cast<int64_t>(start));
}

int64_t open_file(const Words& words) {
    const auto when = [&](uint32_t ours, int theirs) { return words[2] & ours ? theirs : 0; };
    const int writing = words[2] & abi::OPEN_READ ? O_RDWR : O_WRONLY;
    const int flags = when(abi::OPEN_WRITE | abi::OPEN_APPEND, writing) | when(abi::OPEN_CREATE, O_CREAT) |
                      when(abi::OPEN_TRUNCATE, O_TRUNC) | when(abi::OPEN_APPEND, O_APPEND);
    return checked(open(path_at(words).c_str(), flags, 0644));
}

int64_t write_descriptor(const Words& words) {
    // A plain write to a socket whose peer has gone would raise a signal.
    const int64_t sent = checked(send(words[0], pointer(words[1]), words[2], MSG_NOSIGNAL));
    return sent == -ENOTSOCK ? checked(write(words[0], pointer(words[1]), words[2])) : sent;
}

int64_t stat_path(const std::string& path, abi::Stat& record) {
    struct stat found;
    if (stat(path.c_str(), &found) < 0)
        return -errno;
    record = {.kind = S_ISDIR(found.st_mode)   ? abi::FileKind::Directory
                      : S_ISREG(found.st_mode) ? abi::FileKind::File
                                               : abi::FileKind::Device,
              .size = static_cast<uint64_t>(found.st_size),
              .mode = found.st_mode & 07777,
              .uid = found.st_uid,
              .gid = found.st_gid,
              .mtime = static_cast<uint32_t>(found.st_mtime),
              .block_size = 512};
    return 0;
}

int64_t read_directory(const Words& words) {
    std::error_code error;
    std::filesystem::directory_iterator entry(base::format("/proc/self/fd/{}", words[0]), error);
    for (uint64_t skipped = 0; !error && entry != end(entry) && skipped < words[1]; ++skipped)
        entry.increment(error);
    if (error || entry == end(entry))
        return -error.value();

    abi::Stat found{};
    stat_path(entry->path(), found);
    auto& record = *pointer<abi::Dirent>(words[2]);
    record = {found.kind, 0, found.size, found.mode, found.uid, found.gid, found.mtime};
    record.name_length = entry->path().filename().string().copy(record.name.data(), record.name.size());
    return 1;
}

int64_t stat_volume(const Words& words) {
    struct statvfs volume;
    if (statvfs(path_at(words).c_str(), &volume) < 0)
        return -errno;
    *pointer<abi::StatFs>(words[2]) = {volume.f_blocks * volume.f_frsize, volume.f_bavail * volume.f_frsize};
    return 0;
}

int64_t working_directory(const Words& words) {
    const std::string path = std::filesystem::current_path();
    return copy_out(base::strip_prefix(path, ROOT).value_or(path), words);
}

int64_t start_program(const Words& words, bool replace) {
    std::vector<std::string> texts;
    for (const abi::Argument& record : std::span(pointer<abi::Argument>(words[2]), words[3]))
        texts.emplace_back(pointer<char>(record.address), record.length);
    std::vector<char*> arguments(texts.size() + 1);
    std::ranges::transform(texts, arguments.begin(), [](std::string& text) { return text.data(); });

    if (replace)
        return checked(execv(path_at(words).c_str(), arguments.data()));
    pid_t child;
    const int error = posix_spawn(&child, path_at(words).c_str(), nullptr, nullptr, arguments.data(), environ);
    return error ? -error : child;
}

int64_t wait_for_child(const Words& words) {
    int status;
    if (waitpid(words[0], &status, 0) < 0)
        return -errno;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

int64_t user_name(const Words& words) {
    const passwd* account = getpwuid(getuid());
    return copy_out(account ? account->pw_name : "", words);
}

// As the system's resolver, which takes a name with its final dot for the same name.
int64_t resolve(const Words& words) {
    const addrinfo wanted{.ai_family = AF_INET};
    addrinfo* found;
    std::string_view name = text_at(words, 0);
    if (name.ends_with('.'))
        name.remove_suffix(1);
    if (getaddrinfo(std::string(name).c_str(), nullptr, &wanted, &found) != 0)
        return -ENOENT;
    const uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return address;
}

int64_t connect_to(const Words& words) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    const sockaddr_in peer{AF_INET, htons(words[1]), {htonl(words[0])}};
    const int64_t result = checked(connect(descriptor, reinterpret_cast<const sockaddr*>(&peer), sizeof peer));
    if (result < 0)
        close(descriptor);
    return result < 0 ? result : descriptor;
}

int64_t receive(const Words& words) {
    pollfd readable{static_cast<int>(words[0]), POLLIN};
    if (poll(&readable, 1, words[3] == 0 ? -1 : static_cast<int>(words[3])) == 0)
        return -EAGAIN;
    return checked(read(words[0], pointer(words[1]), words[2]));
}

int64_t exit_now(const Words& words) {
    _exit(static_cast<int>(words[0]));
}

const std::map<Call, std::function<int64_t(const Words&)>> CALLS{
    {Call::Uptime, [](auto& words) { return now_ns(words) / 1'000'000; }},
    {Call::NowNs, now_ns},
    {Call::Time, [](auto&) { return time(nullptr); }},
    {Call::Sleep, sleep},
    {Call::Mmap, map_memory},
    {Call::Random, [](auto& words) { return checked(getrandom(pointer(words[0]), words[1], 0)); }},

    {Call::Open, open_file},
    {Call::Close, [](auto& words) { return checked(close(words[0])); }},
    {Call::Read, [](auto& words) { return checked(read(words[0], pointer(words[1]), words[2])); }},
    {Call::Write, write_descriptor},
    {Call::Seek, [](auto& words) { return checked(lseek(words[0], words[1], SEEK_SET)); }},
    {Call::Tty, [](auto& words) { return isatty(words[0]) ? 0 : -ENOTTY; }},
    {Call::ReadDir, read_directory},

    {Call::Stat, [](auto& words) { return stat_path(path_at(words), *pointer<abi::Stat>(words[2])); }},
    {Call::StatFs, stat_volume},
    {Call::MkDir, [](auto& words) { return checked(mkdir(path_at(words).c_str(), 0755)); }},
    {Call::Remove, [](auto& words) { return checked(remove(path_at(words).c_str())); }},
    {Call::Rename, [](auto& words) { return checked(rename(path_at(words).c_str(), path_at(words, 2).c_str())); }},
    {Call::Chmod, [](auto& words) { return checked(chmod(path_at(words).c_str(), words[2])); }},
    {Call::Chown, [](auto& words) { return checked(chown(path_at(words).c_str(), words[2], words[3])); }},
    {Call::GetCwd, working_directory},

    {Call::Exit, exit_now},
    {Call::Spawn, [](auto& words) { return start_program(words, false); }},
    {Call::Exec, [](auto& words) { return start_program(words, true); }},
    {Call::Fork, [](auto&) { return checked(fork()); }},
    {Call::Wait, wait_for_child},
    {Call::GetPid, [](auto&) { return getpid(); }},
    {Call::GetUid, [](auto&) { return getuid(); }},
    {Call::UserName, user_name},

    {Call::Resolve, resolve},
    {Call::Connect, connect_to},
    {Call::Recv, receive},
};

} // namespace
} // namespace kovra::host

int64_t kovra::sys::raw(Call number, const Words& words) {
    if (const auto answer = host::INTERCEPT ? host::INTERCEPT(number, words) : std::nullopt)
        return *answer;
    const auto call = host::CALLS.find(number);
    return call == host::CALLS.end() ? -ENOSYS : call->second(words);
}
