// A tool window gives the line back only once no reply is owed on it: otherwise the main window's next
// press could take the tool's late reply, of the same station and shape, for its own value.
#include "toolkit/SettledGiveBack.h"
#include "device/TransactionEngine.h"
#include "tests/support/FakeLender.h"
#include "tests/support/FakeLine.h"
#include "tests/support/Frames.h"
#include "tests/support/VirtualClock.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

const Frame kReadCh1 = Frame::readHolding(1, 0x0028, 1);
const Frame kReadCh2 = Frame::readHolding(1, 0x0029, 1);
const QByteArray kCh1Reply = framed("01 03 02 00 FD"); // 25.3
const QByteArray kCh2Reply = framed("01 03 02 00 F8"); // 24.8

// A module that answers CH1 after 700 ms, beyond the allowance, and CH2 after 150 ms; the tool's
// engine on a lent line.
class LentLine : public ::testing::Test {
protected:
    LentLine()
    {
        PortSettings s;
        s.port = QStringLiteral("COM4");
        line.open(s);
        line.responder = [this](const QByteArray& written) -> FakeLine::Script {
            if (written == kReadCh1.bytes())
                return {{ch1DelayMs, kCh1Reply}};
            if (written == kReadCh2.bytes())
                return {{150, kCh2Reply}};
            return {};
        };
        EXPECT_NE(lender.borrow(&why), nullptr);
        tool = std::make_unique<TransactionEngine>(line, clock);
        QObject::connect(tool.get(), &TransactionEngine::late,
                         [this](const QByteArray& b) { toolLate.append(b); });
    }

    // The tool's last request, with its result.
    Outcome toolReads()
    {
        std::optional<Outcome> outcome;
        tool->submit(kReadCh1, [&](const TransactionResult& r) { outcome = r.outcome; });
        clock.advanceUntil([&] { return outcome.has_value(); }, 5000);
        return outcome.value_or(Outcome::of(Outcome::Kind::Cancelled));
    }
    // What the main window reads for CH2 when it presses pressAfterMs after it got the line back.
    TransactionResult mainReadsCh2(qint64 pressAfterMs)
    {
        TransactionEngine main(line, clock);
        clock.advance(pressAfterMs);
        std::optional<TransactionResult> result;
        main.submit(kReadCh2, [&](const TransactionResult& r) { result = r; });
        clock.advanceUntil([&] { return result.has_value(); }, 5000);
        return result.value();
    }

    VirtualClock clock;
    FakeLine line{clock};
    FakeLender lender{line};
    QString why;
    std::unique_ptr<TransactionEngine> tool;
    QByteArray toolLate;
    qint64 ch1DelayMs = 700;
};

TEST_F(LentLine, AfterAMissTheLineGoesBackOnceSettledAndTheLateReplyNeverReachesTheMainWindow)
{
    ASSERT_EQ(toolReads().kind, Outcome::Kind::NoReply);
    const qint64 missedAt = clock.now();
    int thenRan = 0;
    giveBackWhenSettled(*tool, lender, [&] { thenRan = lender.givenBack; });
    EXPECT_EQ(lender.givenBack, 0) << "a reply is still owed: the line stays lent";

    clock.advanceUntil([&] { return lender.givenBack > 0; }, 5000);
    ASSERT_EQ(lender.givenBack, 1);
    EXPECT_EQ(lender.givenBackWhileOwed, 0) << "settled: nothing is owed any more";
    EXPECT_EQ(thenRan, 1) << "then runs after the give-back";
    EXPECT_GE(clock.now() - missedAt, tool->settleTime().count() - tool->timeoutFor(kReadCh1).count());
    EXPECT_GE(clock.now(), 700 + tool->settleTime().count()) << "the late reply restarts the quiet time";
    EXPECT_EQ(toolLate, kCh1Reply) << "the tool's engine took its own late reply";

    // The tool's engine goes with the line the lender closes; the main window presses "读取CH2" soon
    // after (at 300 ms a give-back at the miss would meet CH1's reply): CH2's value, not CH1's late one.
    tool.reset();
    const TransactionResult ch2 = mainReadsCh2(300);
    EXPECT_EQ(ch2.outcome.kind, Outcome::Kind::Ok);
    EXPECT_EQ(ch2.reply.bytes(), kCh2Reply);

    clock.advance(5000);
    EXPECT_EQ(lender.givenBack, 1);
}

TEST_F(LentLine, NothingOwedGivesTheLineBackAtOnce)
{
    ch1DelayMs = 20;
    ASSERT_EQ(toolReads().kind, Outcome::Kind::Ok);
    bool thenRan = false;
    giveBackWhenSettled(*tool, lender, [&] { thenRan = true; });
    EXPECT_EQ(lender.givenBack, 1);
    EXPECT_TRUE(thenRan);
    clock.advance(5000);
    tool.reset();
    EXPECT_EQ(lender.givenBack, 1) << "the engine's end after the give-back gives nothing back again";
}

TEST_F(LentLine, AWindowClosedWhileWaitingGivesTheLineBackOnceAsItsEngineGoes)
{
    ASSERT_EQ(toolReads().kind, Outcome::Kind::NoReply);
    bool thenRan = false;
    giveBackWhenSettled(*tool, lender, [&] { thenRan = true; });
    clock.advance(100);
    ASSERT_EQ(lender.givenBack, 0);

    tool.reset(); // the window closes, its engine with it
    EXPECT_EQ(lender.givenBack, 1);
    EXPECT_EQ(lender.givenBackWhileOwed, 1) << "the lender is told that a reply may still come";
    clock.advance(5000);
    EXPECT_EQ(lender.givenBack, 1);
    EXPECT_FALSE(thenRan) << "nothing of the closed window runs";
}

} // namespace
