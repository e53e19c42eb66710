// Typed operations against the simulator's register model, answering on a scripted line.
#include "device/DeviceClient.h"
#include "device/TransactionEngine.h"
#include "sim/ModbusResponder.h"
#include "sim/ModuleRegisters.h"
#include "tests/support/FakeLine.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using K = Outcome::Kind;

// With drift off the module gives fixed readings, which lets the tests compare exact values such
// as 25.3.
ModuleSetup exactModule()
{
    ModuleSetup s;
    s.drift = false;
    return s;
}

// A request travels from the client through the engine to the fake line, whose responder asks the
// register model for the answer. Tests that need other behaviour replace the responder or script
// the replies.
class Client : public ::testing::Test {
protected:
    Client()
    {
        line.open(PortSettings{});
        line.responder = [this](const QByteArray& request) -> FakeLine::Script {
            const ModbusResponse r = responder.respond(request);
            // The hook runs after the reply has been built but before it is scheduled, so a test
            // can change a register between a write and its read-back without altering the write's
            // own reply.
            if (afterEachRequest)
                afterEachRequest(request);
            // No reply from the model means an empty script: the line stays silent.
            if (r.reply.isEmpty())
                return {};
            const auto wire = line.settings().wireTime(int(r.reply.size()));
            // The wire time is rounded up to whole milliseconds, plus 2, so the reply is never
            // scheduled sooner than its bytes could have crossed the line.
            return {{std::chrono::ceil<std::chrono::milliseconds>(wire).count() + 2, r.reply}};
        };
    }

    // Turns a callback operation into a plain call: start receives the callback, and the clock
    // runs until it fires or 5000 virtual ms pass. If it never fires, the test is marked as failed
    // and gets a default result. Callers name Result themselves, as it cannot be deduced from the
    // arguments.
    template <typename Result, typename Start> Result finish(Start start)
    {
        std::optional<Result> result;
        start([&](const Result& r) { result = r; });
        clock.advanceUntil([&] { return result.has_value(); }, 5000);
        EXPECT_TRUE(result) << "the operation never ended";
        return result.value_or(Result{});
    }
    ReadResult read(const QVector<Param>& params)
    {
        return finish<ReadResult>([&](auto cb) { client.read(params, cb); });
    }
    WriteResult writeAndVerify(Param p, double v)
    {
        return finish<WriteResult>([&](auto cb) { client.writeAndVerify(p, v, cb); });
    }
    WriteManyResult writeMany(const QVector<QPair<Param, double>>& values)
    {
        return finish<WriteManyResult>([&](auto cb) { client.writeMany(values, cb); });
    }
    std::vector<Frame> requests() const
    {
        std::vector<Frame> frames;
        for (const auto& w : line.writes())
            frames.push_back(Frame::fromBytes(w.bytes));
        return frames;
    }

    // Keep this order: responder, line, engine and client are each built on members declared above
    // them. The client starts at station 1.
    ModuleRegisters module{exactModule()};
    ModbusResponder responder{module};
    std::function<void(const QByteArray&)> afterEachRequest;
    VirtualClock clock;
    FakeLine line{clock};
    TransactionEngine engine{line, clock};
    DeviceClient client{engine, 1};
};

TEST_F(Client, ReadsAdjacentRegistersInOneRequest)
{
    // Asked for out of order on purpose. The client sorts by register and joins neighbours, so
    // five parameters take three requests: two from 0x0028, one at 0x01F4 and two from 0x0258.
    const ReadResult r = read({Param::B2, Param::Ch2, Param::Offset1, Param::Ch1, Param::B1});
    ASSERT_TRUE(r.outcome.ok()) << qPrintable(describe(r.outcome));
    const auto frames = requests();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes(), Frame::readHolding(1, 0x0028, 2).bytes());
    EXPECT_EQ(frames[1].bytes(), Frame::readHolding(1, 0x01F4, 1).bytes());
    EXPECT_EQ(frames[2].bytes(), Frame::readHolding(1, 0x0258, 2).bytes());
    ASSERT_EQ(r.readings.size(), 5);
    EXPECT_DOUBLE_EQ(r.find(Param::Ch1)->value, 25.3);
    EXPECT_DOUBLE_EQ(r.find(Param::Ch2)->value, 24.6);
    EXPECT_EQ(r.find(Param::Ch2)->channel, 2);
    EXPECT_EQ(r.find(Param::Ch2)->unit, Unit::Celsius);
    EXPECT_DOUBLE_EQ(r.find(Param::B1)->value, 3950);
    EXPECT_DOUBLE_EQ(r.find(Param::Offset1)->value, 0);
}

TEST_F(Client, ReadAllCoversEveryParameter)
{
    const ReadResult r = finish<ReadResult>([&](auto cb) { client.readAll(cb); });
    ASSERT_TRUE(r.outcome.ok()) << qPrintable(describe(r.outcome));
    EXPECT_EQ(r.readings.size(), qsizetype(allParams().size()));
    EXPECT_EQ(line.writes().size(), 9u);
    // The value is the decoded rate itself, not its position in a list of rates.
    EXPECT_DOUBLE_EQ(r.find(Param::Baud)->value, 9600);
    EXPECT_EQ(r.find(Param::Id)->raw, 0x5A3C);
    EXPECT_DOUBLE_EQ(r.find(Param::Address)->value, 1);
    EXPECT_FALSE(r.find(Param::Ch1)->fault);
}

TEST_F(Client, SensorFaultIsTyped)
{
    ModuleSetup faulty = exactModule();
    // Index 1 is the second channel. The fault belongs to the readings of that channel, Ch2 and
    // Res2; the transaction itself still succeeds.
    faulty.sensorFault[1] = true;
    ModuleRegisters m(faulty);
    ModbusResponder answering(m);
    line.responder = [&](const QByteArray& req) -> FakeLine::Script {
        return {{20, answering.respond(req).reply}};
    };
    const ReadResult r = read({Param::Ch1, Param::Ch2, Param::Res2});
    ASSERT_TRUE(r.outcome.ok());
    EXPECT_FALSE(r.find(Param::Ch1)->fault);
    EXPECT_TRUE(r.find(Param::Ch2)->fault);
    EXPECT_TRUE(r.find(Param::Res2)->fault);
}

TEST_F(Client, FailureNamesTheParameterAndKeepsWhatWasRead)
{
    // With the responder removed, the scripted replies are used in order. 00 FD is 253, a reading
    // of 25.3 for ch1. 83 is function 03 with the high bit set, an exception reply, here with code
    // 02.
    line.responder = {};
    line.script({{20, framed("01 03 02 00 FD")}});
    line.script({{20, framed("01 83 02")}});
    const ReadResult r = read({Param::Ch1, Param::B1});
    EXPECT_EQ(r.outcome.kind, K::Exception);
    EXPECT_EQ(r.outcome.param, Param::B1);
    EXPECT_EQ(describe(r.outcome), QStringLiteral("b1: exception 02 (illegal data address)"));
    ASSERT_EQ(r.readings.size(), 1);
    EXPECT_EQ(r.readings[0].param, Param::Ch1);
}

TEST_F(Client, RefusedValueSendsNothing)
{
    // Both refusals, out of range and read-only, are decided before anything is sent, which the
    // empty write list proves.
    const WriteResult w = writeAndVerify(Param::Offset1, 13);
    EXPECT_EQ(w.outcome.kind, K::BadValue);
    const WriteResult ro = writeAndVerify(Param::Ch1, 20);
    EXPECT_EQ(ro.outcome.kind, K::ReadOnly);
    EXPECT_TRUE(line.writes().empty());
}

TEST_F(Client, WriteThenReadBack)
{
    const WriteResult w = writeAndVerify(Param::Offset1, -1.5);
    ASSERT_TRUE(w.outcome.ok()) << qPrintable(describe(w.outcome));
    // Offsets travel in tenths as 16-bit two's complement: -1.5 becomes -15, and 65536 - 15 =
    // 65521 = 0xFFF1.
    EXPECT_EQ(w.raw, 0xFFF1);
    ASSERT_TRUE(w.readBack);
    EXPECT_DOUBLE_EQ(w.readBack->value, -1.5);
    EXPECT_EQ(module.read(0x01F4), 0xFFF1);
    const auto frames = requests();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes(), Frame::writeSingle(1, 0x01F4, 0xFFF1).bytes());
    EXPECT_EQ(frames[1].bytes(), Frame::readHolding(1, 0x01F4, 1).bytes());
}

TEST_F(Client, ReadBackThatDiffersGivesBothValues)
{
    // The module takes the write, then holds something else (another master, a reset).
    afterEachRequest = [this](const QByteArray& req) {
        // Acts on the write only, so the write is confirmed as 4000 and the read after it finds
        // 3950.
        if (Frame::fromBytes(req).function() == Frame::kWriteSingle)
            module.write(0x0258, 3950);
    };
    const WriteResult w = writeAndVerify(Param::B1, 4000);
    EXPECT_EQ(w.outcome.kind, K::ReadBackDiffers);
    EXPECT_DOUBLE_EQ(w.outcome.value, 4000);
    EXPECT_DOUBLE_EQ(w.outcome.readBack, 3950);
    EXPECT_EQ(describe(w.outcome), QStringLiteral("b1: wrote 4000 but read back 3950"));
}

TEST_F(Client, NewAddressIsReadBackAtItself)
{
    const WriteResult w = writeAndVerify(Param::Address, 17);
    ASSERT_TRUE(w.outcome.ok()) << qPrintable(describe(w.outcome));
    EXPECT_EQ(client.station(), 17);
    EXPECT_EQ(module.station(), 17);
    const auto frames = requests();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].station(), 1);
    // The write goes to the old address, 1, but the read-back must use 17, so the client has to
    // switch station between the two.
    EXPECT_EQ(frames[1].bytes(), Frame::readHolding(17, 0x0001, 1).bytes());
}

TEST_F(Client, LineSettingIsWrittenButNotReadBack)
{
    const WriteResult w = writeAndVerify(Param::Parity, 2);
    ASSERT_TRUE(w.outcome.ok()) << qPrintable(describe(w.outcome));
    // A successful outcome does not imply a read-back: for a line setting it stays empty, and
    // callers must test it before use.
    EXPECT_FALSE(w.readBack);
    EXPECT_EQ(line.writes().size(), 1u);
    EXPECT_EQ(module.line().parity, LineSettings::Parity::Even);
}

TEST_F(Client, WriteManyChecksEveryValueBeforeTheFirstWrite)
{
    // The first value is valid and would go out if checks and writes alternated; register 0x01F4
    // still holding 0 shows that it did not.
    const WriteManyResult bad = writeMany({{Param::Offset1, 1.0}, {Param::Offset2, 99}});
    EXPECT_EQ(bad.outcome.kind, K::BadValue);
    EXPECT_EQ(bad.outcome.param, Param::Offset2);
    EXPECT_TRUE(line.writes().empty());
    EXPECT_EQ(module.read(0x01F4), 0);
}

TEST_F(Client, WriteManyJoinsAdjacentRegisters)
{
    const WriteManyResult w = writeMany({{Param::Offset1, 1.0}, {Param::Offset2, -1.0}, {Param::B1, 4000}});
    ASSERT_TRUE(w.outcome.ok()) << qPrintable(describe(w.outcome));
    const auto frames = requests();
    ASSERT_EQ(frames.size(), 2u);
    // Neighbouring registers share one multiple write, 1.0 as 10 and -1.0 as 0xFFF6, while the
    // lone b1 uses the single write. The result still lists three writes, one per parameter and
    // not per frame.
    EXPECT_EQ(frames[0].bytes(), Frame::writeMultiple(1, 0x01F4, {10, 0xFFF6}).bytes());
    EXPECT_EQ(frames[1].bytes(), Frame::writeSingle(1, 0x0258, 4000).bytes());
    EXPECT_EQ(w.writes.size(), 3);
    EXPECT_EQ(module.read(0x01F5), 0xFFF6);
    EXPECT_EQ(module.read(0x0258), 4000);
}

TEST_F(Client, WriteManyStopsAtTheFirstFailure)
{
    line.responder = {};
    line.script({{20, framed("01 86 04")}});
    // b1 has the higher register but is given first and fails first, so writes keep the caller's
    // order, unlike reads. The offset after it is never sent.
    const WriteManyResult w = writeMany({{Param::B1, 4000}, {Param::Offset1, 1.0}});
    EXPECT_EQ(w.outcome.kind, K::Exception);
    EXPECT_EQ(w.outcome.param, Param::B1);
    EXPECT_EQ(line.writes().size(), 1u);
}

TEST_F(Client, IdentifyReadsTheHardwareId)
{
    // The module sits at address 1, so identify has to work without the client knowing that
    // address.
    client.setStation(0);
    const ReadResult r = finish<ReadResult>([&](auto cb) { client.identify(cb); });
    ASSERT_TRUE(r.outcome.ok()) << qPrintable(describe(r.outcome));
    EXPECT_EQ(r.find(Param::Id)->raw, 0x5A3C);
}

TEST(RegisterMapOnModule, EveryRegisterIsMappedAndTheDocumentedRangeIsTaken)
{
    ModuleRegisters m(exactModule());
    for (const ParamInfo& p : allParams()) {
        EXPECT_TRUE(ModuleRegisters::isMapped(p.reg)) << p.name;
        if (!p.writable) {
            // Registers of read-only parameters exist for reading, yet the module refuses a write
            // to them as an illegal address.
            EXPECT_EQ(m.checkWrite(p.reg, 0), ModbusException::IllegalDataAddress) << p.name;
            continue;
        }
        // For a parameter with a list, min and max are positions in that list, so the end values
        // are looked up there; otherwise they are the values themselves.
        const double lowest = p.list.empty() ? p.min : p.list[std::size_t(p.min)].value;
        const double highest = p.list.empty() ? p.max : p.list[std::size_t(p.max)].value;
        for (double v : {lowest, highest}) {
            const Encoded e = encode(p.param, v);
            ASSERT_TRUE(e.ok()) << p.name << " " << v;
            EXPECT_EQ(m.checkWrite(p.reg, e.raw), ModbusException::None) << p.name << " " << v;
        }
    }
}

// The reverse of the test above: no word that the module refuses may be reachable through the map.
// Each of the 65536 words is tried on each writable register.
TEST(RegisterMapOnModule, WhatTheModuleRefusesTheMapRefusesToo)
{
    ModuleRegisters m(exactModule());
    for (const ParamInfo& p : allParams()) {
        if (!p.writable)
            continue;
        // The counter is an int because a quint16 would wrap from 0xFFFF to 0 and never end the
        // loop.
        for (int word = 0; word <= 0xFFFF; ++word) {
            if (m.checkWrite(p.reg, quint16(word)) == ModbusException::None)
                continue;
            const double value = valueOf(p.param, quint16(word));
            // A refused word passes if it decodes to NaN, meaning no value, or if encode rejects
            // the value it decodes to. ASSERT stops at the first mismatch instead of reporting
            // thousands.
            ASSERT_FALSE(!std::isnan(value) && encode(p.param, value).ok()) << p.name << " word " << word;
        }
    }
}

} // namespace
