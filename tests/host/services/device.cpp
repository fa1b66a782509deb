#include "tests/host/services/device.h"

#include "base/text.h"
#include "user/src/io.h"
#include "user/src/sysupdate/files.h"

using kovra::host::text_at;

Device::Device() {
    kovra::host::INTERCEPT = [this](Call call, const Words& words) { return intercept(call, words); };
}

int Device::run(Main main, std::initializer_list<std::string_view> words) {
    output.clear();
    errors.clear();

    std::vector<std::string_view> arguments{"program"};
    arguments.append_range(words);
    return main(arguments);
}

void Device::answer(int status, std::string_view body, std::string_view headers) {
    servers.scripts.push_back({base::format("HTTP/1.1 {} -\r\nConnection: close\r\nContent-Length: {}\r\n{}\r\n{}",
                                            status, body.size(), headers, body)});
}

std::vector<std::string> Device::requests() const {
    std::vector<std::string> lines;
    for (const auto& connection : servers.connections)
        lines.push_back(connection.sent.substr(0, connection.sent.find(" HTTP/1.1")));
    return lines;
}

std::string Device::request_body(size_t index) const {
    return std::string(base::split_once(servers.connections.at(index).sent, "\r\n\r\n")->second);
}

void Device::put(std::string_view path, std::string_view content) {
    ASSERT_TRUE(kovra::sysupdate::write(path, base::as_bytes(content))) << path;
}

std::string Device::get(std::string_view path) {
    return kovra::fs::read_text(path).value_or("(missing)");
}

std::optional<int64_t> Device::intercept(Call call, const Words& words) {
    if (const auto result = interfere ? interfere(call, words) : std::nullopt)
        return result;

    if (call == Call::Write && (words[0] == kovra::io::STANDARD_OUTPUT || words[0] == kovra::io::STANDARD_ERROR)) {
        (words[0] == kovra::io::STANDARD_OUTPUT ? output : errors) += text_at(words, 1);
        return words[2];
    }
    if (call == Call::NetInfo && network) {
        *reinterpret_cast<abi::NetInfo*>(words[0]) = *network;
        return 0;
    }

    switch (call) {
    case Call::GetUid: return uid;
    case Call::UserName: return std::string_view("ada").copy(reinterpret_cast<char*>(words[0]), words[1]);
    case Call::Sleep: sleeps.push_back(words[0]); return 0;
    default: return servers.answer(call, words);
    }
}
