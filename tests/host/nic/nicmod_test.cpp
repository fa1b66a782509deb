// The Realtek 8139 module against a stand-in for the kernel. Its registers are plain memory here, so the tests play the
// chip by hand; the system tests run it on the emulator's.
#include <gtest/gtest.h>

#include "modules/kovra_kmod/kmod.h"
#include "modules/nicmod/registers.h"
#include "tests/host/nic/model.h"

namespace nicmod {
namespace {

struct Machine {
    enum class Fault { None, NoCard, NoBar, NoMapping, NoDma, NoHeap, NoReset, Refusal };

    Fault fault = Fault::None;
    alignas(4) std::array<uint8_t, 256> registers{};
    std::vector<std::vector<uint8_t>> dma;
    alignas(8) std::array<uint8_t, 256> heap{};
    bool heap_in_use = false;
    uint64_t now_ns = 0;
    void (*handler)() = nullptr;
    const abi::module::NicOps* ops = nullptr;
    void* card = nullptr;
} machine;

using enum Machine::Fault;

const kovra_kmod::Mmio CHIP{machine.registers.data()};

constexpr abi::module::Api API{
    .version = 1,
    .alloc = [](uint64_t, uint64_t) -> void* {
        machine.heap_in_use = machine.fault != NoHeap;
        return machine.heap_in_use ? machine.heap.data() : nullptr;
    },
    .free = [](void*, uint64_t, uint64_t) { machine.heap_in_use = false; },
    .map_mmio = [](uint64_t, uint64_t) -> void* { return machine.fault == NoMapping ? nullptr : CHIP.base; },
    .dma_alloc = [](uint64_t pages, uint64_t*) -> void* {
        return machine.fault == NoDma ? nullptr : machine.dma.emplace_back(pages * 4096).data();
    },
    .pci_find = [](uint16_t, uint16_t, uint32_t) -> int64_t { return machine.fault == NoCard ? -1 : 0x18; },
    .pci_enable = [](uint32_t) {},
    .pci_bar = [](uint32_t, uint8_t) -> uint64_t { return machine.fault == NoBar ? 0 : 0xFEB0'0000; },
    .pci_enable_interrupt = [](uint32_t, void (*handler)()) -> uint8_t {
        return (machine.handler = handler) != nullptr;
    },
    .now_ns =
        [] {
            if (machine.fault != NoReset)
                CHIP.write(CR, CHIP.read(CR) & ~RST);
            return machine.now_ns += 1'000'000;
        },
    .net_wake = net::wake,
    .register_nic =
        [](const abi::module::NicOps* ops, void* card) {
            machine.ops = ops;
            machine.card = card;
            return machine.fault != Refusal;
        },
};

int32_t load(Machine::Fault fault = None) {
    machine = {fault};
    return module_entry(&API);
}

int64_t receive(size_t offset, uint16_t status, uint16_t length, size_t capacity = 2048) {
    base::store_le<uint32_t>(machine.dma[0], offset, length << 16 | status);
    return machine.ops->receive(machine.card, std::vector<uint8_t>(capacity).data(), capacity);
}

TEST(Nicmod, SaysWhyItCannotStartAndLeavesTheChipQuiet) {
    constexpr abi::module::Api NEWER{.version = 2};
    EXPECT_EQ(module_entry(nullptr), -1);
    EXPECT_EQ(module_entry(&NEWER), -1);

    for (const auto [fault, result] :
         {std::pair{NoCard, 1}, {NoBar, 2}, {NoMapping, 2}, {NoDma, 3}, {NoHeap, 3}, {NoReset, 4}, {Refusal, 5}}) {
        EXPECT_EQ(load(fault), result);
        EXPECT_FALSE(machine.heap_in_use || CHIP.read(IMR) || CHIP.read(CR) & (RE | TE)) << result;
    }
}

TEST(Nicmod, SendsThroughFourBuffersInTurn) {
    ASSERT_EQ(load(), 0);
    const auto send = [](size_t size) { return machine.ops->send(machine.card, test_frame(size).data(), size); };
    EXPECT_FALSE(send(2049));
    EXPECT_TRUE(send(2048) && send(100) && send(100) && send(100));
    EXPECT_FALSE(send(14));

    CHIP.write(TSD[0], OWN);
    EXPECT_TRUE(send(14));
    EXPECT_EQ(CHIP.read(TSD[0]), 60u);
    EXPECT_TRUE(machine.dma[1][13] == 14 && machine.dma[1][14] == 0 && machine.dma[1][59] == 0);
}

TEST(Nicmod, ReadsRoundTheRingAndRestartsWhenItIsOutOfStep) {
    ASSERT_EQ(load(), 0);
    for (size_t offset = 0; offset < 8000; offset += 1000)
        EXPECT_EQ(receive(offset, ROK, 993, 100), 100);
    EXPECT_EQ(receive(8000, ROK, 300), 296);
    EXPECT_EQ(CHIP.read(CAPR), 96);
    EXPECT_EQ(receive(112, ROK, 1522), 1518);

    for (size_t offset = 1640; const auto [status, length] : {std::pair{1, 63}, {1, 1523}, {0, 64}}) {
        CHIP.write(RCR, 0);
        EXPECT_EQ(receive(std::exchange(offset, 0), status, length), -1);
        EXPECT_TRUE(CHIP.read(CAPR) == 0xFFF0 && CHIP.read(RCR) == 0x78E);
    }
}

TEST(Nicmod, ReportsCausesAndTheLink) {
    ASSERT_EQ(load(), 0);
    for (const auto [status, cause, wakes] : {std::tuple{0xFFFF, 0u, 0}, {0, 0u, 0}, {0x21, 3u, 1}, {0x04, 0u, 1}}) {
        NET_WAKES = 0;
        CHIP.write(ISR, status);
        machine.handler();
        EXPECT_EQ(machine.ops->take_cause(nullptr), cause);
        EXPECT_EQ(NET_WAKES, wakes);
    }

    for (const auto [media, word] : {std::pair{8, 0x000A'0003u}, {0, 0x0064'0003u}, {4, 0x0064'0002u}}) {
        CHIP.write(MSR, media);
        EXPECT_EQ(machine.ops->link(machine.card), word);
    }
}

} // namespace
} // namespace nicmod
