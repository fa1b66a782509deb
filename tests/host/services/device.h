// A machine for the three service programs: an empty root, scripted servers, and no real waiting.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>

#include "tests/support/fake_servers.h"
#include "tests/support/sandbox.h"
#include "user/src/process.h"

class Device : public testing::Test {
protected:
    using Call = kovra::sys::Call;
    using Words = kovra::sys::Words;
    using Main = int (*)(kovra::Arguments);

    Device();

    // Returns the exit status; what the program printed is in `output` and `errors`.
    int run(Main main, std::initializer_list<std::string_view> words);

    // Queues the answer to one request.
    void answer(int status, std::string_view body = "", std::string_view headers = "");

    // "METHOD path" of every request so far, and the body of one.
    std::vector<std::string> requests() const;
    std::string request_body(size_t index) const;

    static void put(std::string_view path, std::string_view content);

    // "(missing)" when there is no such file.
    static std::string get(std::string_view path);

    support::Sandbox sandbox;
    support::FakeServers servers;

    uint32_t uid = 0;
    std::optional<abi::NetInfo> network;
    decltype(kovra::host::INTERCEPT) interfere; // a test's own answers, which come first

    std::string output;
    std::string errors;
    std::vector<uint64_t> sleeps;

private:
    std::optional<int64_t> intercept(Call call, const Words& words);
};
