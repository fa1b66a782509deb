// The TCP engine: against a scripted peer, and against itself over a bad wire.
#include <gtest/gtest.h>
#include <random>
#include <set>

#include "net/tcp/tcp.h"
#include "tests/support/network_model.h"

namespace net::tcp {
namespace {

using wire::ACK, wire::FIN, wire::PSH, wire::RST, wire::SYN;

constexpr wire::Ipv4 PEER = support::ROUTER;
constexpr uint16_t PORT = 80;
constexpr uint32_t MSS = 1000;

// Both streams begin just before the sequence numbers wrap; tests count from their first bytes.
constexpr uint32_t OUR_START = 0xFFFF'FFF0;
constexpr uint32_t PEER_START = 0xFFFF'FFF8;

struct Incoming {
    uint8_t flags = ACK;
    uint32_t seq = 0;
    uint32_t ack = 0;
    uint16_t window = 60'000;
    std::string_view data;
};

class Connection : public testing::Test {
protected:
    Connection() {
        id = engine.connect(now, PEER, PORT, OUR_START - 1).value();
        engine.input(now, PEER, {{PORT, tcb().local_port, PEER_START - 1, OUR_START, SYN | ACK, 60'000, MSS}});
        take();
    }

    const Tcb& tcb() { return *engine.connection(id); }

    std::vector<Outgoing> take() { return std::exchange(engine.outgoing(), {}); }

    // One segment in a batch of its own: the stack polls the engine after each batch.
    std::vector<Outgoing> hear(Incoming in) {
        hear_in_batch(in);
        engine.poll(now);
        return take();
    }

    void hear_in_batch(Incoming in) {
        engine.input(now, PEER,
                     {{PORT, tcb().local_port, PEER_START + in.seq, OUR_START + in.ack, in.flags, in.window},
                      base::as_bytes(in.data)});
    }

    std::vector<Outgoing> write(size_t size) {
        EXPECT_EQ(engine.send(now, id, Data(size)), size);
        return take();
    }

    std::string read() { return std::string{base::as_text(std::get<Data>(engine.receive(now, id, 1 << 20).value()))}; }

    std::vector<Outgoing> wait(uint64_t milliseconds) {
        engine.poll(now += milliseconds);
        return take();
    }

    Tcp engine{support::not_random};
    uint64_t now = 0;
    Id id;
};

TEST(Tcp, PassesItsSelfTest) {
    EXPECT_TRUE(self_test());
}

TEST_F(Connection, ReassemblesOverlappingSegmentsAcrossTheWrapAndIgnoresAnEarlyFin) {
    EXPECT_EQ(hear({.flags = ACK | FIN, .seq = 10, .data = "klmn"}).at(0).header.ack, PEER_START);
    hear({.seq = 4, .data = "efghijkl"});
    hear({.seq = 5, .data = "f"});
    EXPECT_FALSE(engine.readable(id));

    EXPECT_EQ(hear({.data = "abcde"}).at(0).header.ack, PEER_START + 14);
    EXPECT_EQ(tcb().out_of_order.bytes(), 0u);
    EXPECT_EQ(tcb().state, State::Established);

    hear({.flags = ACK | FIN, .seq = 13, .data = "no"});
    EXPECT_EQ(read(), "abcdefghijklmno");
    EXPECT_TRUE(std::holds_alternative<End>(engine.receive(now, id, 1).value()));
}

TEST_F(Connection, HoldsOnlySoManyScatteredBytes) {
    for (uint32_t seq = 1; seq < 60'000; seq += 2)
        hear({.seq = seq, .data = "x"});
    EXPECT_LE(tcb().out_of_order.pieces(), 2048u);
}

TEST_F(Connection, ObeysOnlyAnExactResetAndDeliversItsDataFirst) {
    hear({.data = "last"});
    EXPECT_EQ(hear({.flags = RST, .seq = 5}).at(0).header.flags, ACK);
    now += 500;
    EXPECT_EQ(hear({.flags = SYN, .seq = 5}).at(0).header.flags, ACK);
    EXPECT_TRUE(hear({.flags = RST, .seq = 100'000}).empty());

    hear({.flags = RST, .seq = 4});
    EXPECT_EQ(read(), "last");
    EXPECT_EQ(engine.receive(now, id, 1).error(), Error::Reset);
    EXPECT_EQ(engine.send(now, id, Data(1)).error(), Error::Reset);
}

// Guesses each deserve an answer, but a spray of them gets one in each half second: 2,000 resets, SYNs and
// acknowledgments of what was never sent inside the window, and bare acknowledgments outside it on either side,
// within a second draw two, and the connection lives on. Data outside the window is still answered each time: it may
// be a true peer's segment again whose acknowledgment was lost.
TEST_F(Connection, AnswersASprayOfOddSegmentsOnlySoOften) {
    const std::array<Incoming, 5> guesses{
        {{.flags = RST}, {.flags = SYN}, {.ack = 1'000'000}, {.seq = 1'000'000'000}, {.seq = 0u - 70'000}}};
    size_t answers = 0;
    for (uint32_t guess = 0; guess < 2000; ++guess) {
        Incoming odd = guesses[guess % guesses.size()];
        odd.seq += 1 + guess * 13;
        hear_in_batch(odd);
        answers += take().size();
        if (guess % 2 == 1)
            ++now;
    }
    EXPECT_EQ(answers, 2u);
    EXPECT_EQ(tcb().state, State::Established);

    EXPECT_EQ(hear({.seq = 0u - 3, .data = "old"}).size(), 1u);
    EXPECT_EQ(hear({.seq = 0u - 3, .data = "old"}).size(), 1u);
    now += 500;
    EXPECT_EQ(hear({.flags = RST, .seq = 7}).size(), 1u);
}

TEST_F(Connection, SendsWhatBothWindowsAllow) {
    EXPECT_EQ(engine.send(now, id, Data(300'000)), SEND_BUFFER_SIZE);
    EXPECT_EQ(take().size(), 10u);
    EXPECT_TRUE(would_block(engine.send(now, id, Data(1))));

    EXPECT_EQ(hear({.ack = MSS}).size(), 2u);                      // slow start
    EXPECT_EQ(hear({.ack = 12 * MSS, .window = 2500}).size(), 2u); // the half segment waits
}

TEST_F(Connection, RetransmitsOnTheThirdDuplicateAndOnEachPartialAcknowledgment) {
    write(8 * MSS);
    EXPECT_TRUE(hear({}).empty() && hear({}).empty());
    EXPECT_EQ(hear({}).at(0).header.seq, OUR_START);
    EXPECT_TRUE(hear({}).empty());
    EXPECT_EQ(tcb().cwnd, (4 + 3 + 1) * MSS);

    EXPECT_EQ(hear({.ack = 3 * MSS}).at(0).header.seq, OUR_START + 3 * MSS);
    hear({.ack = 8 * MSS});
    EXPECT_FALSE(tcb().in_recovery || tcb().rto_deadline);
    EXPECT_EQ(tcb().retransmissions, 2u);
}

// Each of the first two duplicates lets one new segment go, so that even the few segments in flight that a lossy wire
// allows bring the third duplicate, which resends the lost one at once instead of after its time-out.
TEST_F(Connection, SendsANewSegmentOnEachOfTheFirstTwoDuplicates) {
    write(13 * MSS);
    for (const uint32_t segment : {10, 11}) {
        const auto sent = hear({});
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header.seq, OUR_START + segment * MSS);
    }
    const auto third = hear({});
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].header.seq, OUR_START);
    EXPECT_TRUE(tcb().in_recovery);
}

// In order, every second full segment is acknowledged and the rest when the batch is through; a segment after a hole,
// the one that fills it, a repeated one and a FIN are acknowledged at once.
TEST_F(Connection, AcknowledgesEverySecondSegmentOfABatchAndEveryIrregularOneAtOnce) {
    const std::string full(MSS, 'x');
    const auto acks = [&] {
        std::vector<uint32_t> acks;
        for (const Outgoing& segment : take())
            acks.push_back(segment.header.ack - PEER_START);
        return acks;
    };
    const struct {
        Incoming segment;
        std::vector<uint32_t> acks;
    } batch[] = {
        {{.seq = 0, .data = full}, {}},
        {{.seq = MSS, .data = full}, {2 * MSS}},
        {{.seq = 2 * MSS, .data = full}, {}},
        {{.seq = 4 * MSS, .data = full}, {3 * MSS}}, // after a hole
        {{.seq = 3 * MSS, .data = full}, {5 * MSS}}, // fills it
        {{.seq = 5 * MSS, .data = "a"}, {}},
        {{.seq = 5 * MSS, .data = "a"}, {5 * MSS + 1}}, // again
        {{.seq = 5 * MSS + 1, .data = "b"}, {}},
        {{.flags = ACK | FIN, .seq = 5 * MSS + 2, .data = "c"}, {5 * MSS + 4}},
    };
    for (const auto& [segment, expected] : batch) {
        hear_in_batch(segment);
        EXPECT_EQ(acks(), expected) << segment.seq;
    }

    hear_in_batch({.seq = 5 * MSS + 4});
    hear_in_batch({.seq = 0, .data = full});
    engine.poll(now);
    EXPECT_EQ(acks(), std::vector<uint32_t>{5 * MSS + 4}) << "and nothing more when the batch ends";
}

// Past its first 256 segments, a connection on a clean wire acknowledges a batch of in-order segments when the batch
// is through, or as soon as half the window offered waits (here 65,535 bytes, without scaling: every 33rd segment);
// once a segment has come out of order, every second one again.
TEST_F(Connection, StretchesItsAcknowledgmentsOnACleanWireOnceThePeerIsUnderWay) {
    const std::string full(MSS, 'x');
    uint32_t next = 0;
    const auto batch = [&](uint32_t count, uint32_t skip = 0) {
        std::vector<uint32_t> acks;
        for (uint32_t segment = 0; segment < count; ++segment, next += MSS) {
            hear_in_batch({.seq = next + skip, .data = full});
            for (const Outgoing& answer : take())
                acks.push_back(answer.header.ack - PEER_START);
        }
        engine.poll(now);
        for (const Outgoing& answer : take())
            acks.push_back(answer.header.ack - PEER_START);
        return acks;
    };
    for (uint32_t opening = 0; opening < 32; ++opening)
        EXPECT_EQ(batch(8).size(), 4u);

    EXPECT_EQ(batch(40), (std::vector<uint32_t>{289 * MSS, 296 * MSS}));
    EXPECT_EQ(batch(1, MSS), std::vector<uint32_t>{296 * MSS});  // after a hole
    EXPECT_EQ(batch(1, -MSS), std::vector<uint32_t>{298 * MSS}); // fills it
    EXPECT_EQ(batch(4), (std::vector<uint32_t>{300 * MSS, 302 * MSS}));
}

// Slow start grows the window by what an acknowledgment covers, up to two segments (RFC 3465), so that a receiver
// which acknowledges a burst at once does not hold the window back.
TEST_F(Connection, GrowsItsWindowByTheBytesAcknowledged) {
    write(20 * MSS);
    hear({.ack = 10 * MSS});
    EXPECT_EQ(tcb().cwnd, 12 * MSS);
    hear({.ack = 11 * MSS});
    EXPECT_EQ(tcb().cwnd, 13 * MSS);
}

// A peer whose segments are shorter than its MSS option said still hears of every second one.
TEST_F(Connection, CountsSegmentsAsFullByWhatThePeerSends) {
    const std::string shorter(MSS - 100, 'x');
    std::vector<uint32_t> acks;
    for (uint32_t segment = 0; segment < 6; ++segment) {
        hear_in_batch({.seq = segment * (MSS - 100), .data = shorter});
        for (const Outgoing& answer : take())
            acks.push_back(answer.header.ack - PEER_START);
    }
    EXPECT_EQ(acks, (std::vector<uint32_t>{2 * (MSS - 100), 4 * (MSS - 100), 6 * (MSS - 100)}));
}

TEST_F(Connection, AcknowledgesAndResetsAtItsHighestSequenceNumberAfterATimeOut) {
    write(5 * MSS);
    EXPECT_EQ(wait(MIN_RTO).size(), 1u);
    EXPECT_EQ(hear({.data = "x"}).at(0).header.seq, OUR_START + 5 * MSS);

    engine.close(now, id); // with unread data
    const wire::TcpHeader reset = take().at(0).header;
    EXPECT_TRUE(reset.has(RST) && reset.seq == OUR_START + 5 * MSS);
    EXPECT_FALSE(engine.state(id));
}

TEST_F(Connection, GivesUpAtTheEleventhTimeOut) {
    write(1);
    for (int timeout = 1; timeout <= 10; ++timeout)
        EXPECT_EQ(wait(MAX_RTO).at(0).header.flags, ACK | PSH);
    EXPECT_EQ(wait(MAX_RTO).at(0).header.flags, ACK | RST);
    EXPECT_EQ(engine.receive(now, id, 1).error(), Error::TimedOut);
}

TEST_F(Connection, ProbesAClosedWindowAndGoesOnWhenTheProbeIsTaken) {
    hear({.window = 0});
    EXPECT_TRUE(write(100).empty());
    for (const uint64_t interval : {200, 400, 800}) {
        EXPECT_TRUE(wait(interval - 1).empty());
        const Outgoing probe = wait(1).at(0);
        EXPECT_TRUE(probe.header.seq == OUR_START && probe.payload.size() == 1);
        hear({.window = 0});
    }

    const Outgoing rest = hear({.ack = 1}).at(0);
    EXPECT_TRUE(rest.header.seq == OUR_START + 1 && rest.payload.size() == 99);
}

// A receiver that shuts its window while segments are in flight, and answers every probe with a shut window, keeps
// the connection for as long as it answers; the probes back off by doubling, and on their own.
TEST_F(Connection, KeepsAShutWindowOpenWhileTheProbesAreAnswered) {
    write(10 * MSS);
    hear({.window = 0});
    const auto next_sent = [&] {
        while (now < 100'000'000) {
            if (const auto sent = wait(100); !sent.empty())
                return sent.at(0);
        }
        return Outgoing{};
    };

    std::vector<uint64_t> gaps;
    for (uint64_t last = now; gaps.size() < 40; last = now) {
        const Outgoing probe = next_sent();
        ASSERT_TRUE(probe.header.flags == ACK && probe.payload.size() == 1) << gaps.size();
        gaps.push_back(now - last);
        hear({.window = 0});
    }
    for (size_t probe = 1; probe < gaps.size(); ++probe)
        EXPECT_LE(gaps[probe], std::min<uint64_t>(2 * gaps[probe - 1] + 100, MAX_RTO + 100)) << probe;
    EXPECT_EQ(tcb().rto, 2 * MIN_RTO) << "one time-out, before the probes took over";

    for (int unanswered = 0; unanswered < 10; ++unanswered)
        EXPECT_EQ(next_sent().payload.size(), 1u);
    EXPECT_TRUE(next_sent().header.has(RST));
    EXPECT_EQ(engine.receive(now, id, 1).error(), Error::TimedOut);
}

TEST_F(Connection, WaitsForAClosedWindowOnlyAsLongAsItHasAnOwnerOrGetsOn) {
    const auto probe_in_vain = [&](int times, uint32_t ack) {
        for (; times > 0; --times) {
            ASSERT_EQ(wait(MAX_RTO).at(0).payload.size(), 1u);
            hear({.ack = ack, .window = 0});
        }
    };

    hear({.window = 0});
    write(100);
    probe_in_vain(30, 0);

    engine.close(now, id);
    probe_in_vain(10, 0);
    hear({.ack = 1, .window = 0});
    probe_in_vain(10, 1);

    EXPECT_TRUE(wait(MAX_RTO).at(0).header.has(RST));
    EXPECT_FALSE(engine.state(id));
}

// Someone off the path who wants a connection to crawl must guess a sequence number that is still unacknowledged.
TEST_F(Connection, HeedsATooBigMessageOnlyForASegmentStillInFlight) {
    write(4 * MSS);
    hear({.ack = MSS});
    const auto quoting = [&](uint32_t seq) {
        base::Writer header;
        header.be<uint16_t>(tcb().local_port).be<uint16_t>(PORT).be<uint32_t>(OUR_START + seq);
        engine.path_too_big(now, PEER, header.bytes(), 576);
        return take();
    };
    for (const uint32_t seq : {0u, MSS - 1, 6 * MSS}) // acknowledged, and never sent
        EXPECT_TRUE(quoting(seq).empty()) << seq;
    EXPECT_EQ(tcb().mss, MSS);

    const auto again = quoting(2 * MSS);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].header.seq, OUR_START + MSS); // from the first unacknowledged byte, in smaller pieces
    EXPECT_EQ(again[0].payload.size(), 536u);
    EXPECT_EQ(tcb().mss, 536u);
    EXPECT_TRUE(quoting(2 * MSS).empty()); // the same word again says nothing new
}

TEST_F(Connection, RetransmitsNoMoreThanItHasSent) {
    hear({.window = 300});
    EXPECT_EQ(write(3 * MSS).at(0).payload.size(), 300u);
    hear({.window = 300});
    hear({.window = 300});
    EXPECT_EQ(hear({.window = 300}).at(0).payload.size(), 300u);
}

TEST_F(Connection, DoesNotWaitForEverForThePeersFin) {
    engine.close(now, id);
    hear({.ack = 1});
    wait(59'999);
    EXPECT_EQ(engine.state(id), State::FinWait2);
    EXPECT_TRUE(engine.poll(now + 1));
    EXPECT_FALSE(engine.state(id));
}

// What an attacker off the path can send: a guessed sequence number inside the window, with whatever acknowledgment.
TEST_F(Connection, TakesDataOnlyWithAnAcknowledgmentThatThePeerCanHaveSent) {
    const struct {
        uint32_t ack;
        bool taken;
    } cases[] = {
        {0u - (1u << 30), false},
        {0u - 60'001, false}, // beyond the widest window that the peer has offered
        {0u - 60'000, true},  // an old acknowledgment that was overtaken
        {0, true},
        {1, false}, // of a byte never sent
    };

    uint32_t received = 0;
    for (const auto& [ack, taken] : cases) {
        now += 500; // past the limit on answers to odd segments
        const auto answer = hear({.seq = received, .ack = ack, .data = "data"});
        received += taken ? 4 : 0;
        ASSERT_EQ(answer.size(), 1u) << ack;
        EXPECT_EQ(answer[0].header.ack, PEER_START + received) << ack;
        EXPECT_EQ(engine.readable(id), taken) << ack;
        if (taken)
            read();
    }
}

TEST_F(Connection, CountsTheByteOfAProbeAsSentOnlyWhenAnAcceptableSegmentTakesIt) {
    hear({.window = 0});
    write(100);
    ASSERT_EQ(wait(MIN_RTO).at(0).payload.size(), 1u);

    EXPECT_EQ(hear({.seq = 100'000, .ack = 1, .window = 0}).at(0).header.ack, PEER_START);
    EXPECT_EQ(tcb().snd_max, OUR_START);

    const Outgoing rest = hear({.ack = 1}).at(0);
    EXPECT_TRUE(rest.header.seq == OUR_START + 1 && rest.payload.size() == 99);
}

TEST_F(Connection, WaitsAgainInTimeWaitWhenThePeerRepeatsItsFin) {
    engine.close(now, id);
    hear({.ack = 1});
    hear({.flags = ACK | FIN, .ack = 1});
    ASSERT_EQ(engine.state(id), State::TimeWait);

    const struct {
        uint32_t seq;
        uint32_t ack;
        bool restarts;
    } repeats[] = {{0, 1, true}, {1, 1, true}, {0, 0u - (1u << 30), false}, {100'000, 1, false}};
    for (const auto& [seq, ack, restarts] : repeats) {
        wait(4000);
        const uint64_t deadline = *tcb().linger_deadline;
        const auto answer = hear({.flags = ACK | FIN, .seq = seq, .ack = ack});
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].header.ack, PEER_START + 1);
        EXPECT_EQ(*tcb().linger_deadline, restarts ? now + 10'000 : deadline) << seq << " " << ack;
    }
    wait(10'000);
    EXPECT_FALSE(engine.state(id));
}

TEST_F(Connection, ClosesAtTheSameTimeAsItsPeer) {
    engine.close(now, id);
    hear({.flags = ACK | FIN});
    EXPECT_EQ(engine.state(id), State::Closing);

    hear({.seq = 1, .ack = 1});
    wait(9999);
    EXPECT_EQ(engine.state(id), State::TimeWait);
    wait(1);
    EXPECT_FALSE(engine.state(id));
}

TEST(Tcp, RepeatsAnUnansweredSynForAMinute) {
    Tcp engine{support::not_random};
    // The port that would come next is a listener's, so the one after it is taken.
    const Id before = engine.connect(0, PEER, PORT, 0).value();
    const uint16_t port = engine.connection(before)->local_port;
    engine.abort(before);
    engine.outgoing().clear();
    ASSERT_TRUE(engine.listen(port + 1));
    const Id id = engine.connect(0, PEER, PORT, 0).value();
    EXPECT_EQ(engine.connection(id)->local_port, port + 2);

    std::vector<uint64_t> moments;
    for (uint64_t second = 0; second < 100; ++second) {
        engine.poll(second * 1000);
        if (!std::exchange(engine.outgoing(), {}).empty())
            moments.push_back(second);
    }
    EXPECT_EQ(moments, (std::vector<uint64_t>{0, 1, 3, 7, 15, 31, 63}));
    EXPECT_EQ(engine.connection(id)->error, Error::TimedOut);
}

// The peer's SYN crosses ours, and then comes again with the acknowledgment of ours, as Linux sends it; nothing else
// comes.
TEST(Tcp, OpensAtOnceWhenBothEndsOpenAtTheSameTime) {
    Tcp engine{support::not_random};
    const Id id = engine.connect(0, PEER, PORT, OUR_START - 1).value();
    const uint16_t port = engine.connection(id)->local_port;
    engine.input(0, PEER, {{PORT, port, PEER_START - 1, 0, SYN, 60'000, MSS, 7}});
    ASSERT_EQ(engine.connection(id)->state, State::SynReceived);
    engine.outgoing().clear();

    engine.input(1, PEER, {{PORT, port, PEER_START - 1, OUR_START, SYN | ACK, 60'000, MSS, 7}});
    EXPECT_EQ(engine.connection(id)->state, State::Established);
    EXPECT_EQ(engine.connection(id)->snd_wnd, 60'000u);
    EXPECT_EQ(engine.send(1, id, Data(10)), 10u);
    EXPECT_EQ(engine.outgoing().back().payload.size(), 10u);
}

uint32_t chance() {
    static std::mt19937 random{7};
    return random();
}

// Opens a connection from `local_port`, by letting the ports to that destination come round to it.
Id connect_from(Tcp& engine, uint16_t local_port, wire::Ipv4 remote, uint16_t port, uint32_t iss) {
    for (uint32_t attempt = 0; attempt < EphemeralPorts::COUNT; ++attempt) {
        const Id id = engine.connect(0, remote, port, iss).value();
        if (engine.connection(id)->local_port == local_port) {
            engine.outgoing().erase(engine.outgoing().begin(), engine.outgoing().end() - 1);
            return id;
        }
        engine.abort(id);
    }
    ADD_FAILURE() << "port " << local_port << " never came";
    return 0;
}

// To one destination the ports follow one another and come round only after the whole range, so that neither end
// still holds one from before; one whose connection the peer closed first is passed over while the peer may hold it
// in TIME-WAIT. To another destination they start elsewhere, so that nobody who cannot see the connections can tell
// their ports.
TEST(Tcp, ConnectionsToOneDestinationTakePortsInTurn) {
    Tcp engine{chance};
    const auto port_of = [&](Id id) { return engine.connection(id)->local_port; };
    const auto next = [](uint16_t port) { return port == UINT16_MAX ? EphemeralPorts::FIRST : port + 1; };

    const Id first = engine.connect(0, PEER, PORT, 0).value();
    const uint16_t lingering = port_of(first);
    const auto hear = [&](uint8_t flags, uint32_t seq, uint32_t ack) {
        engine.input(0, PEER, {{PORT, lingering, seq, ack, flags, 60'000, MSS}});
    };
    hear(SYN | ACK, 0, 1);
    hear(FIN | ACK, 1, 1);
    engine.close(0, first);
    hear(ACK, 2, 2);
    ASSERT_FALSE(engine.state(first));

    uint16_t expected = next(lingering);
    for (uint32_t round = 0; round < 2 * EphemeralPorts::COUNT; ++round) {
        const uint64_t now = round < EphemeralPorts::COUNT ? 1 : Tcp::PEER_TIME_WAIT_MS;
        const Id id = engine.connect(now, PEER, PORT, 0).value();
        if (now == 1 && expected == lingering)
            expected = next(expected);
        ASSERT_EQ(port_of(id), expected) << round;
        expected = next(expected);
        engine.abort(id);
    }

    const uint16_t coming = port_of(engine.connect(0, PEER, PORT, 0).value());
    for (const auto& [address, port] : {std::pair{PEER, PORT + 1}, {support::OUR_ADDRESS, PORT}}) {
        const uint16_t elsewhere = port_of(engine.connect(0, address, port, 0).value());
        EXPECT_GE(elsewhere, EphemeralPorts::FIRST);
        EXPECT_GT(std::min<uint16_t>(elsewhere - coming, coming - elsewhere), 100);
    }
}

TEST(Tcp, AListenerLimitsItsBacklogAndHandsOutOnlyLiveConnections) {
    Tcp engine{support::not_random};
    const Id listener = engine.listen(PORT).value();
    const auto hear = [&](uint16_t from, uint8_t flags, std::optional<uint16_t> mss = {}) {
        engine.input(0, PEER, {{from, PORT, flags == SYN ? 0u : 1u, support::NOT_RANDOM + 1, flags, 1000, mss}});
    };

    for (uint16_t from = 1; from <= 100; ++from)
        hear(from, SYN, from == 2 ? 20 : 9000);
    EXPECT_EQ(engine.sockets().size(), 1 + Tcp::BACKLOG);
    EXPECT_EQ(engine.outgoing().size(), 100u); // beyond the backlog, with cookies

    for (const uint16_t from : {1, 2, 3, 4})
        hear(from, ACK);
    hear(1, RST);
    EXPECT_EQ(engine.connection(engine.accept(listener).value())->mss, 64u);
    EXPECT_EQ(engine.connection(engine.accept(listener).value())->mss, 1460u);

    engine.outgoing().clear();
    engine.close(0, listener);
    EXPECT_EQ(engine.outgoing().size(), Tcp::BACKLOG - 3); // resets
    EXPECT_EQ(engine.sockets().size(), 2u);
}

// The peer counts an acknowledgment as a duplicate only when its window is the same, so it stays so while reading
// frees room, until the missing segment comes. From then on the window is the smaller one of a wire that loses
// segments, once the peer has used up what it was offered before.
TEST(Tcp, RepeatsItsWindowWhileASegmentIsMissing) {
    Tcp engine{support::not_random};
    const Id id = engine.connect(0, PEER, PORT, 0).value();
    const uint16_t port = engine.connection(id)->local_port;
    engine.input(0, PEER, {{PORT, port, PEER_START - 1, 1, SYN | ACK, 60'000, MSS, 0}});
    const auto hear = [&](uint32_t seq, size_t size) {
        engine.outgoing().clear();
        const Data data(size);
        engine.input(0, PEER, {{PORT, port, PEER_START + seq, 1, ACK, 60'000}, data});
        return engine.outgoing().at(0).header;
    };
    const auto read = [&] {
        engine.outgoing().clear();
        (void)engine.receive(0, id, RECEIVE_BUFFER_SIZE);
        return engine.outgoing();
    };
    const auto window_after = [](size_t buffered) {
        return std::min(RECEIVE_BUFFER_SIZE - buffered, CLEAN_WINDOW) >> OUR_WSCALE;
    };

    // Only a buffer that is nearly full offers less than the largest window.
    constexpr uint32_t UNREAD = RECEIVE_BUFFER_SIZE - CLEAN_WINDOW / 2;
    for (uint32_t seq = 0; seq < UNREAD; seq += std::min<uint32_t>(CLEAN_WINDOW / 2, UNREAD - seq))
        hear(seq, std::min<uint32_t>(CLEAN_WINDOW / 2, UNREAD - seq));
    const wire::TcpHeader first = hear(UNREAD + 1000, 1000);
    EXPECT_TRUE(first.ack == PEER_START + UNREAD && first.window == window_after(UNREAD));
    EXPECT_TRUE(read().empty());
    const wire::TcpHeader second = hear(UNREAD + 2000, 1000);
    EXPECT_TRUE(second.ack == first.ack && second.window == first.window);

    const wire::TcpHeader filled = hear(UNREAD, 1000);
    const uint32_t promised = CLEAN_WINDOW / 2 - 3000;
    EXPECT_TRUE(filled.ack == PEER_START + UNREAD + 3000 && filled.window == promised >> OUR_WSCALE);
    EXPECT_EQ(hear(UNREAD + 3000, promised).window, LOSSY_WINDOW >> OUR_WSCALE);
}

// A flood of forged SYNs fills the backlog, and a true peer still gets in with a cookie; a forged acknowledgment
// does not.
TEST(Tcp, LetsATruePeerInThroughAFloodOfForgedSyns) {
    constexpr wire::Ipv4 FORGER{{10, 66, 0, 1}};
    Tcp engine{support::not_random};
    const Id listener = engine.listen(PORT).value();
    for (uint16_t from = 1; from <= 1000; ++from)
        engine.input(0, FORGER, {{from, PORT, from, 0, SYN, 1000}});
    ASSERT_EQ(engine.sockets().size(), 1 + Tcp::BACKLOG);

    const uint16_t from = 7000;
    const uint64_t sent = 10'000;
    engine.outgoing().clear();
    engine.input(sent, PEER, {{from, PORT, 41, 0, SYN, 1000, 1400, 7}});
    const wire::TcpHeader answer = engine.outgoing().at(0).header;
    ASSERT_EQ(answer.flags, SYN | ACK);
    EXPECT_TRUE(answer.ack == 42 && answer.mss && answer.wscale);
    const uint32_t cookie = answer.seq;

    const struct {
        wire::Ipv4 source;
        uint16_t port;
        uint32_t seq;
        uint32_t ack;
        uint64_t after;
    } forgeries[] = {
        {PEER, from, 42, cookie + 2, 0},   {PEER, from, 43, cookie + 1, 0},       {PEER, from + 1, 42, cookie + 1, 0},
        {FORGER, from, 42, cookie + 1, 0}, {PEER, from, 42, cookie + 1, 130'000}, // two periods later
    };
    for (const auto& forged : forgeries) {
        engine.outgoing().clear();
        engine.input(sent + forged.after, forged.source, {{forged.port, PORT, forged.seq, forged.ack, ACK, 1000}});
        ASSERT_EQ(engine.outgoing().size(), 1u);
        EXPECT_EQ(engine.outgoing()[0].header.flags, RST);
        EXPECT_TRUE(would_block(engine.accept(listener)));
    }

    engine.input(sent + SynCookies::PERIOD_MS, PEER,
                 {{from, PORT, 42, cookie + 1, ACK | PSH, 1000}, base::as_bytes(std::string_view{"hello"})});
    const Id id = engine.accept(listener).value();
    const Tcb& tcb = *engine.connection(id);
    EXPECT_EQ(tcb.state, State::Established);
    EXPECT_TRUE(tcb.mss == 1400 && tcb.snd_wscale == 7 && tcb.rcv_wscale == OUR_WSCALE && tcb.snd_wnd == 1000 << 7);
    EXPECT_EQ(std::get<Data>(engine.receive(0, id, 10).value()), Data({'h', 'e', 'l', 'l', 'o'}));
}

TEST(Tcp, QueuesNoMoreThanTheBacklogWhenCookiesHaveLetHandshakesFinish) {
    Tcp engine{support::not_random};
    const Id listener = engine.listen(PORT).value();
    const auto open = [&](uint16_t from) {
        engine.outgoing().clear();
        engine.input(0, PEER, {{from, PORT, 0, 0, SYN, 1000}});
        return engine.outgoing().at(0).header.seq;
    };
    const auto finish = [&](uint16_t from, uint32_t iss) {
        engine.outgoing().clear();
        engine.input(0, PEER, {{from, PORT, 1, iss + 1, ACK, 1000}});
        return engine.outgoing();
    };

    std::vector<uint32_t> half_open;
    for (uint16_t from = 1; from <= Tcp::BACKLOG; ++from)
        half_open.push_back(open(from));
    for (uint16_t from = 101; from <= 100 + Tcp::BACKLOG; ++from)
        EXPECT_TRUE(finish(from, open(from)).empty());
    EXPECT_EQ(engine.sockets().at(0).receive_queue, Tcp::BACKLOG);

    engine.input(0, PEER, {{200, PORT, 0, 0, SYN, 1000}});
    EXPECT_TRUE(engine.outgoing().empty());
    const auto answer = finish(1, half_open[0]);
    EXPECT_TRUE(answer.size() == 1 && answer[0].header.has(RST));
    EXPECT_EQ(engine.sockets().size(), 1 + 2 * Tcp::BACKLOG - 1);
    EXPECT_EQ(engine.sockets().at(0).receive_queue, Tcp::BACKLOG);
    EXPECT_EQ(engine.accept(listener), engine.sockets().at(Tcp::BACKLOG).id);
}

// One end of a transfer in both directions.
struct Party {
    void work(uint64_t now, bool reading) {
        if (sent < stream.size())
            sent += engine.send(now, id, base::Bytes{stream}.subspan(sent)).value_or(0);
        if (const auto piece = reading ? engine.receive(now, id, 50'000) : End{}; piece && piece->index() == 0)
            received.append_range(std::get<Data>(*piece));
        engine.poll(now);
    }

    Tcp engine{support::not_random};
    Id id;
    Data stream = Data(3 * RECEIVE_BUFFER_SIZE / 2);
    size_t sent = 0;
    Data received;
};

TEST(Tcp, CarriesBothStreamsThroughLossDisorderDuplicatesAndFullBuffers) {
    for (uint32_t seed = 0; seed < 4; ++seed) {
        std::mt19937 random{seed};
        std::array<Party, 2> parties;
        for (const uint16_t side : {0, 1}) { // a simultaneous open
            Party& party = parties[side];
            std::ranges::generate(party.stream, std::ref(random));
            const uint16_t port = EphemeralPorts::FIRST + support::NOT_RANDOM;
            party.id = connect_from(party.engine, port + side, PEER, port + 1 - side, UINT32_MAX - random() % 100'000);
        }

        std::multimap<uint64_t, std::pair<Party*, Outgoing>> in_flight;
        bool reading = false;
        const auto is_done = [](const Party& party) { return party.received.size() == party.stream.size(); };
        const auto is_full = [](const Party& party) { return party.engine.connection(party.id)->last_window == 0; };

        for (uint64_t now = 0; !std::ranges::all_of(parties, is_done); now += 5) {
            ASSERT_LT(now, 1'000'000u) << "seed " << seed;
            reading |= std::ranges::all_of(parties, is_full) && random() % 200 == 0;

            for (const size_t side : {0, 1}) {
                parties[side].work(now, reading);
                for (const Outgoing& segment : std::exchange(parties[side].engine.outgoing(), {})) {
                    const uint32_t fate = random() % 20;
                    for (int copies = fate == 0 ? 0 : fate == 1 ? 2 : 1; copies > 0; --copies)
                        in_flight.emplace(now + random() % 20, std::pair{&parties[1 - side], segment});
                }
            }

            while (!in_flight.empty() && in_flight.begin()->first <= now) {
                const auto [receiver, segment] = in_flight.extract(in_flight.begin()).mapped();
                receiver->engine.input(now, PEER, {segment.header, segment.payload});
            }
        }
        EXPECT_TRUE(parties[0].received == parties[1].stream && parties[1].received == parties[0].stream);
    }
}

// A peer on 12 ports with 33 connections each, as many as programs accept, sends segments of 1,460 bytes that overlap,
// after a hole of one byte, that would each be kept until the hole fills. The engine keeps its memory within the
// pressure mark of its pool, and another peer's connection still gets all its data through, in order, and with
// segments out of order once the flood is over.
TEST(Tcp, OnePeerCannotTakeTheMemoryOfAllConnections) {
    constexpr BufferLimits LIMITS{.budget = 4 << 20, .pressure = 3 << 20};
    constexpr wire::Ipv4 FLOODER{{192, 0, 2, 66}}, HONEST{{198, 51, 100, 7}};
    constexpr uint32_t OUR_ISS = support::NOT_RANDOM;
    Tcp engine{support::not_random, LIMITS};
    size_t most_used = 0;
    const auto hear = [&](wire::Ipv4 from, uint16_t source_port, uint16_t port, uint8_t flags, uint32_t seq,
                          base::Bytes data = {}) {
        engine.input(0, from, {{source_port, port, seq, OUR_ISS + 1, flags, 0xFFFF, 1460, 7}, data});
        engine.outgoing().clear();
        most_used = std::max(most_used, engine.memory().used());
    };
    const auto open = [&](wire::Ipv4 from, uint16_t source_port, uint16_t port) {
        const Id listener = engine.listen(port).value_or(0);
        hear(from, source_port, port, SYN, 0);
        hear(from, source_port, port, ACK, 1);
        for (const auto& row : engine.sockets()) {
            if (row.state == State::Listen && row.local_port == port && row.receive_queue > 0)
                return engine.accept(row.id).value();
        }
        return listener;
    };

    std::vector<std::pair<uint16_t, uint16_t>> flood;
    for (uint16_t port = 1; port <= 12; ++port) {
        for (uint16_t source_port = 1000; source_port < 1033; ++source_port)
            flood.emplace_back(source_port, port), open(FLOODER, source_port, port);
    }
    const Data segment(1460, 'x');
    for (uint32_t piece = 0; piece < 200; ++piece) {
        for (const auto& [source_port, port] : flood)
            hear(FLOODER, source_port, port, ACK, 2 + piece * 730, segment);
    }
    EXPECT_LE(most_used, LIMITS.pressure + 64 * 1024);
    EXPECT_GT(most_used, LIMITS.pressure / 2);

    const Id honest = open(HONEST, 4000, 80);
    std::string stream(300'000, 0);
    for (size_t index = 0; index < stream.size(); ++index)
        stream[index] = static_cast<char>(index * 7 % 251);
    const auto piece_at = [&](size_t offset) {
        return base::as_bytes(std::string_view(stream).substr(offset, std::min<size_t>(1460, stream.size() - offset)));
    };
    // Each round the next two segments go in the wrong order, from where the last acknowledgment says.
    std::string received;
    for (size_t acked = 0, rounds = 0; acked < stream.size() && rounds < 1000; ++rounds) {
        if (acked + 1460 < stream.size())
            hear(HONEST, 4000, 80, ACK, 1 + acked + 1460, piece_at(acked + 1460));
        engine.input(0, HONEST,
                     {{4000, 80, 1 + static_cast<uint32_t>(acked), OUR_ISS + 1, ACK, 0xFFFF}, piece_at(acked)});
        engine.poll(0);
        for (const Outgoing& answer : std::exchange(engine.outgoing(), {}))
            acked = std::max<size_t>(acked, answer.header.ack - 1);
        while (engine.readable(honest)) {
            const auto data = engine.receive(0, honest, 1 << 20);
            if (!data || !std::holds_alternative<Data>(*data))
                break;
            received += base::as_text(std::get<Data>(*data));
        }
    }
    EXPECT_TRUE(received == stream) << received.size() << " of " << stream.size();
    EXPECT_LE(most_used, LIMITS.budget);
}

// A peer that fills every window it is offered on many connections, whose data nobody reads.
struct InOrderFlood {
    static constexpr uint32_t OUR_ISS = support::NOT_RANDOM;
    static constexpr size_t SEGMENT = 1460;

    struct Flow {
        uint16_t source_port, port;
        uint32_t next = 1;       // of the peer, counted from its SYN
        uint32_t right_edge = 1; // of the last window offered
        bool open = false;
    };

    // As many connections, on listeners from `first_port` on that take their backlog each.
    InOrderFlood(Tcp& engine, wire::Ipv4 address, size_t connections, uint16_t first_port = 7000)
        : engine(engine), address(address) {
        for (size_t number = 0; number < connections; ++number) {
            const uint16_t port = first_port + number / Tcp::BACKLOG;
            (void)engine.listen(port);
            Flow& flow = flows.emplace_back(Flow{static_cast<uint16_t>(20'000 + number), port});
            hear(flow, SYN, 0);
            hear(flow, ACK, 1);
        }
    }

    void hear(Flow& flow, uint8_t flags, uint32_t seq, base::Bytes data = {}) {
        engine.input(0, address, {{flow.source_port, flow.port, seq, OUR_ISS + 1, flags, 0xFFFF, 1460, 7}, data});
        for (const Outgoing& answer : std::exchange(engine.outgoing(), {})) {
            if (answer.destination != address || answer.header.destination_port != flow.source_port)
                continue;
            flow.open |= answer.header.has(SYN | ACK);
            if (answer.header.has(ACK))
                flow.right_edge = answer.header.ack + (uint32_t{answer.header.window} << OUR_WSCALE);
        }
    }

    // Sends what the windows take, up to `most` bytes on each connection, until none takes more.
    void fill(size_t most) {
        const Data segment(SEGMENT, 'f');
        for (bool sent = true; sent;) {
            sent = false;
            for (Flow& flow : flows) {
                const size_t room = std::min<size_t>(flow.right_edge - flow.next, 1 + most - flow.next);
                if (!flow.open || room == 0 || flow.next > most)
                    continue;
                const size_t length = std::min(room, SEGMENT);
                hear(flow, ACK, flow.next, base::Bytes{segment}.first(length));
                flow.next += length;
                sent = true;
            }
        }
    }

    Tcp& engine;
    wire::Ipv4 address;
    std::vector<Flow> flows;
};

constexpr wire::Ipv4 FLOODER{{192, 0, 2, 99}}, HONEST{{198, 51, 100, 7}};

// 4 MiB each way between a program on `server` and an honest peer, over a wire of 1 ms each way with no loss, while
// `server` may be flooded. Returns the milliseconds it took.
uint64_t honest_transfer(Tcp& server) {
    constexpr size_t SIZE = 4 * base::MIB;
    Tcp client{support::not_random};
    const Id listener = server.listen(PORT).value();
    const Id outbound = client.connect(0, support::OUR_ADDRESS, PORT, 77).value();
    std::optional<Id> inbound;
    const Data stream(SIZE, 's');
    size_t uploaded = 0, upload_read = 0, downloaded = 0, download_read = 0;
    const auto read_all = [](Tcp& engine, Id id, uint64_t now, size_t& count) {
        while (engine.readable(id)) {
            const auto data = engine.receive(now, id, 1 << 20);
            if (!data || !std::holds_alternative<Data>(*data))
                return;
            count += std::get<Data>(*data).size();
        }
    };

    std::multimap<uint64_t, std::pair<bool, Outgoing>> in_flight; // true: to the server
    uint64_t now = 0;
    for (; download_read < SIZE && now < 600'000; ++now) {
        if (const auto accepted = server.accept(listener))
            inbound = *accepted;
        if (uploaded < SIZE)
            uploaded += client.send(now, outbound, base::Bytes{stream}.subspan(uploaded)).value_or(0);
        if (inbound) {
            read_all(server, *inbound, now, upload_read);
            if (upload_read == SIZE && downloaded < SIZE)
                downloaded += server.send(now, *inbound, base::Bytes{stream}.subspan(downloaded)).value_or(0);
        }
        read_all(client, outbound, now, download_read);
        server.poll(now);
        client.poll(now);
        for (Outgoing& segment : std::exchange(client.outgoing(), {}))
            in_flight.emplace(now + 1, std::pair{true, std::move(segment)});
        for (Outgoing& segment : std::exchange(server.outgoing(), {})) {
            if (segment.destination == HONEST)
                in_flight.emplace(now + 1, std::pair{false, std::move(segment)});
        }
        while (!in_flight.empty() && in_flight.begin()->first <= now) {
            const auto [to_server, segment] = in_flight.extract(in_flight.begin()).mapped();
            if (to_server)
                server.input(now, HONEST, {segment.header, segment.payload});
            else
                client.input(now, support::OUR_ADDRESS, {segment.header, segment.payload});
        }
    }
    EXPECT_EQ(download_read, SIZE);
    return now;
}

// One peer with 100 and with 300 connections fills the window offered on each, and nobody reads: its connections
// together stay within its share, what it was offered was all kept, and an honest peer's transfer both ways takes no
// more than twice as long as on an idle machine.
TEST(Tcp, OnePeerCannotStarveTheOthersWithDataThatNobodyReads) {
    constexpr BufferLimits LIMITS = BufferLimits::for_memory(512 * base::MIB);
    Tcp idle{support::not_random, LIMITS};
    const uint64_t alone = honest_transfer(idle);

    for (const size_t connections : {100, 300}) {
        Tcp engine{support::not_random, LIMITS};
        InOrderFlood flood{engine, FLOODER, connections};
        flood.fill(CLEAN_WINDOW);
        const size_t flooded = engine.memory().held_for(FLOODER);
        EXPECT_LE(flooded, LIMITS.budget / 2) << connections;
        EXPECT_GT(flooded, LIMITS.budget / 4) << connections;
        size_t kept = 0;
        for (const SocketInfo& row : engine.sockets())
            kept += row.state == State::Listen ? 0 : row.receive_queue;
        size_t sent = 0;
        for (const InOrderFlood::Flow& flow : flood.flows)
            sent += flow.next - 1;
        EXPECT_EQ(kept, sent) << connections;

        const uint64_t flooded_time = honest_transfer(engine);
        EXPECT_LE(flooded_time, 2 * alone) << connections << " connections: " << flooded_time << " ms, idle " << alone;
        EXPECT_LE(engine.memory().used(), LIMITS.budget);
    }
}

// Peers at many addresses fill the pool to its budget. A connection made before still takes its next segment and its
// program's next write, within its floor; a new one, whose floor the pool could not keep, is refused either way.
TEST(Tcp, AFullPoolKeepsEachConnectionsFloorAndRefusesNewOnes) {
    constexpr BufferLimits LIMITS{.budget = base::MIB, .pressure = 3 * base::MIB / 4};
    Tcp engine{support::not_random, LIMITS};
    InOrderFlood first{engine, HONEST, 1, PORT};
    const Id honest = engine.accept(engine.sockets().front().id).value();

    std::vector<std::unique_ptr<InOrderFlood>> floods;
    for (uint8_t number = 1; engine.memory().used() + BufferPool::FLOOR <= LIMITS.budget; ++number) {
        ASSERT_LT(number, 200);
        floods.push_back(
            std::make_unique<InOrderFlood>(engine, wire::Ipv4{{192, 0, 2, number}}, 4, 7000 + 10 * number));
        floods.back()->fill(CLEAN_WINDOW);
    }
    EXPECT_GT(engine.memory().used(), LIMITS.budget - BufferPool::FLOOR);
    EXPECT_LE(engine.memory().used(), LIMITS.budget);

    InOrderFlood late{engine, wire::Ipv4{{203, 0, 113, 1}}, 1, 6000};
    EXPECT_FALSE(late.flows[0].open);
    EXPECT_EQ(engine.connect(0, wire::Ipv4{{203, 0, 113, 2}}, PORT, 1).error(), Error::WouldBlock);

    first.fill(InOrderFlood::SEGMENT);
    EXPECT_EQ(first.flows[0].next, 1 + InOrderFlood::SEGMENT);
    EXPECT_EQ(std::get<Data>(engine.receive(0, honest, 1 << 20).value()).size(), InOrderFlood::SEGMENT);
    EXPECT_TRUE(engine.can_send(honest));
    EXPECT_EQ(engine.send(0, honest, Data(1000)), 1000u);
}

// Many connections from a few peers, each found by its own addresses and ports, also once one of them has closed and
// another took its place; and what changes for one is reported for that one alone, so that only its waiters wake.
TEST(Tcp, FindsEachOfManyConnectionsAndReportsOnlyWhatChanged) {
    constexpr uint32_t OUR_ISS = support::NOT_RANDOM;
    constexpr std::array<wire::Ipv4, 3> PEERS{{{{192, 0, 2, 1}}, {{192, 0, 2, 2}}, {{198, 51, 100, 1}}}};
    Tcp engine{support::not_random};
    const Id listener = engine.listen(PORT).value();
    const auto hear = [&](wire::Ipv4 from, uint16_t source_port, uint8_t flags, uint32_t seq, std::string_view data) {
        engine.input(0, from, {{source_port, PORT, seq, OUR_ISS + 1, flags, 0xFFFF}, base::as_bytes(data)});
        engine.outgoing().clear();
    };

    std::map<Id, std::string> expected;
    for (uint16_t source_port = 1; source_port <= 700; ++source_port) {
        for (const wire::Ipv4 peer : PEERS) {
            hear(peer, source_port, SYN, 0, {});
            hear(peer, source_port, ACK, 1, {});
            expected[engine.accept(listener).value()] = peer.to_string() + ":" + std::to_string(source_port);
        }
    }
    (void)engine.take_changes();

    for (const auto& [id, text] : expected) {
        const Tcb& tcb = *engine.connection(id);
        hear(tcb.remote, tcb.remote_port, ACK | PSH, 1, text);
        const Changes changes = engine.take_changes();
        EXPECT_TRUE(!changes.all && changes.ids == std::vector{id}) << text;
    }
    for (const auto& [id, text] : expected)
        EXPECT_EQ(base::as_text(std::get<Data>(engine.receive(0, id, 100).value())), text);

    // A reset leaves the connection to its owner; a new one with the same addresses and ports gets the next segment.
    const auto& [old_id, old_text] = *expected.begin();
    const Tcb& old = *engine.connection(old_id);
    const wire::Ipv4 peer = old.remote;
    const uint16_t source_port = old.remote_port;
    hear(peer, source_port, RST, 1 + old_text.size(), {});
    EXPECT_EQ(engine.state(old_id), State::Closed);
    hear(peer, source_port, SYN, 5000, {});
    hear(peer, source_port, ACK, 5001, {});
    const Id fresh = engine.accept(listener).value();
    (void)engine.take_changes();
    hear(peer, source_port, ACK, 5001, "again");
    EXPECT_EQ(engine.take_changes().ids, std::vector{fresh});
    EXPECT_TRUE(engine.readable(fresh));
    EXPECT_EQ(engine.receive(0, old_id, 100).error(), Error::Reset);

    // Of all of them only the one with data in flight has a timer, and only it sends when the timer runs out.
    engine.poll(0);
    EXPECT_EQ(engine.send(0, fresh, Data(1)), 1u);
    engine.outgoing().clear();
    engine.poll(INITIAL_RTO);
    ASSERT_EQ(engine.outgoing().size(), 1u);
    EXPECT_EQ(engine.outgoing()[0].header.destination_port, source_port);
    EXPECT_EQ(engine.outgoing()[0].payload.size(), 1u);
}

} // namespace
} // namespace net::tcp
