/*
 * Drives the window's read and write buttons with scripted replies and checks which writes end up
 * as events in a history file. The fixture fixes the file's path, the clock and the port's device
 * name, then each test plays requests in order and reads the file back through a store of its own.
 * What is known of the module, its ID and the last value of a parameter, carries over from one
 * request to the next, so the order of the requests decides what an event holds.
 */
#include "history/HistoryStore.h"
#include "protocol/FrameCodec.h"
#include "tests/app/ScriptedModuleFixture.h"
#include "tests/support/Frames.h"

#include <QFile>
#include <QLineEdit>

namespace {

const QByteArray kIdReply = framed("01 03 02 5A 3C"); // module 0x5A3C
const QString kUnknownId = QStringLiteral("未读取模块ID, 此次写入未记入模块档案");

// The window with a scripted module, keeping its writes in a history file of its own.
class frmMainWriteHistory : public ScriptedModuleFixture {
protected:
    void SetUp() override
    {
        historyPath = dir.path() + "/units.sqlite";
        now = [] { return QDateTime::fromString("2026-03-04T10:20:30+08:00", Qt::ISODate); };
        // Port numbers count from 1 and the device names from 0, so port 1 appears as /dev/ttyKT0
        // in an event's line.
        devicePath = [](int port) { return QStringLiteral("/dev/ttyKT%1").arg(port - 1); };
        openWithModule();
        click("Command23");
    }

    // Opens the file anew on each call, so it sees what was really stored and not what the window
    // holds. A missing file counts as no events, because some tests ask before anything was kept.
    QVector<HistoryEvent> stored()
    {
        if (!QFile::exists(historyPath))
            return {};
        HistoryStore store;
        EXPECT_TRUE(store.open(historyPath)) << store.error().toStdString();
        return store.events({});
    }

    int saidUnknown() const { return int(w->monitorText().count(kUnknownId)); }
};

TEST_F(frmMainWriteHistory, ConfirmedWritesAfterAnIdReadAreKeptWithTheirValues)
{
    request("Command58", {kIdReply});
    request("Command2", {framed("01 03 02 00 0F")}); // the offset was 1.5
    box("just1")->setText("2.5");
    // Offsets travel as tenths: 2.5 is 25, or 0x0019, and the reply echoes register and value.
    request("Command3", {framed("01 06 01 F4 00 19")});
    box("Array_type_CH1")->setText("3900"); // B never read: no value before
    // B travels as a whole number: 0x0F3C is 3900.
    request("Command26", {framed("01 06 02 58 0F 3C")});

    const QVector<HistoryEvent> events = stored();
    ASSERT_EQ(events.size(), 2);
    for (const HistoryEvent& e : events) {
        EXPECT_EQ(e.moduleId, 0x5A3C);
        EXPECT_EQ(e.kind, HistoryKind::Written);
        EXPECT_EQ(e.tool, "kt70tool");
        EXPECT_EQ(e.toolVersion, KT70_VERSION);
        EXPECT_EQ(e.line.toStdString(), "COM1 (/dev/ttyKT0) at 9600 8N1, station 1");
        EXPECT_EQ(e.time, now());
        // QDateTime compares instants, so the equality above would also hold for the same moment
        // in UTC; the offset needs its own check.
        EXPECT_EQ(e.time.offsetFromUtc(), 8 * 3600);
    }
    EXPECT_EQ(events[0].values, (QVector<HistoryValue>{{"offset1", 1.5, 2.5, std::nullopt}}));
    EXPECT_EQ(events[1].values, (QVector<HistoryValue>{{"b1", std::nullopt, 3900, std::nullopt}}));
    EXPECT_EQ(saidUnknown(), 0);
}

TEST_F(frmMainWriteHistory, AWriteOfBothOffsetsIsOneEventAndAWrittenValueIsTheNextOnesBefore)
{
    request("Command58", {kIdReply});
    box("just1")->setText("1.0");
    box("just2")->setText("-0.5");
    // A reply to function 0x10 carries only the first register and the count, here 2, so the
    // values in the event must come from the request.
    request("Command19", {framed("01 10 01 F4 00 02")});
    box("just2")->setText("0.3");
    request("Command13", {framed("01 06 01 F5 00 03")});

    const QVector<HistoryEvent> events = stored();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].values, (QVector<HistoryValue>{{"offset1", std::nullopt, 1.0, std::nullopt},
                                                       {"offset2", std::nullopt, -0.5, std::nullopt}}));
    // Nothing read offset2 between the two writes: -0.5 is known only because the first write was
    // confirmed.
    EXPECT_EQ(events[1].values, (QVector<HistoryValue>{{"offset2", -0.5, 0.3, std::nullopt}}));
}

TEST_F(frmMainWriteHistory, AModuleMovedToANewAddressKeepsItsId)
{
    request("Command58", {kIdReply});
    box("fhGPRSaddr")->setText("7");
    request("Command21", {framed("01 06 00 01 00 07")});
    ASSERT_EQ(box("Slaveaddr")->text(), "7"); // the window follows the module
    box("just1")->setText("0.2");
    // The reply comes from station 7, while the ID was read at station 1.
    request("Command3", {framed("07 06 01 F4 00 02")});

    const QVector<HistoryEvent> events = stored();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].values, (QVector<HistoryValue>{{"address", std::nullopt, 7, std::nullopt}}));
    EXPECT_EQ(events[1].moduleId, 0x5A3C);
    EXPECT_TRUE(events[1].line.endsWith("station 7")) << events[1].line.toStdString();
}

TEST_F(frmMainWriteHistory, AWriteTheModuleDidNotConfirmIsNotKept)
{
    // The write asks for 1.5, so the matching echo would end in 00 0F. The first case echoes 14,
    // the second is function 06 with its error bit set, and the last answers a read.
    const struct {
        const char* name;
        std::vector<QByteArray> replies;
    } cases[] = {
        {"echo differs", {framed("01 06 01 F4 00 0E")}},
        {"exception", {framed("01 86 03")}},
        {"no reply", {}},
        {"another request's reply", {framed("01 03 02 00 0F")}},
    };
    request("Command58", {kIdReply});
    box("just1")->setText("1.5");
    for (const auto& c : cases) {
        request("Command3", c.replies);
        EXPECT_TRUE(stored().isEmpty()) << c.name;
    }
    // The ID was known throughout, so the events are absent for want of a confirmation and not for
    // want of an ID.
    EXPECT_EQ(saidUnknown(), 0);
}

TEST_F(frmMainWriteHistory, WithoutAnIdTheMonitorSaysSoOnceAndNothingIsKept)
{
    box("just1")->setText("1.5");
    request("Command3", {framed("01 06 01 F4 00 0F")});
    request("Command3", {framed("01 06 01 F4 00 0F")});
    EXPECT_EQ(saidUnknown(), 1);
    EXPECT_TRUE(stored().isEmpty());
    // The write itself is said as ever.
    EXPECT_EQ(w->monitorText().count("写入成功"), 2) << w->monitorText().toStdString();

    // An ID read ends it: the next write is kept, and a module on another station is unknown again.
    request("Command58", {kIdReply});
    request("Command3", {framed("01 06 01 F4 00 0F")});
    EXPECT_EQ(stored().size(), 1);
    // The ID was read at station 1 and does not carry over to station 2, so this write is
    // confirmed but not kept, and the notice appears a second time.
    box("Slaveaddr")->setText("2");
    request("Command3", {framed("02 06 01 F4 00 0F")});
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(saidUnknown(), 2);
}

TEST_F(frmMainWriteHistory, AHistoryFileThatRefusesTheEventIsSaidAndTheWriteStands)
{
    QFile garbage(historyPath);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // These bytes lack a database header, so the store cannot use the file.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    request("Command58", {kIdReply});
    box("just1")->setText("1.5");
    request("Command3", {framed("01 06 01 F4 00 0F")});
    EXPECT_TRUE(w->monitorText().contains("模块档案未记录: ")) << w->monitorText().toStdString();
    QFile after(historyPath);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The refused file must stay byte for byte as it was, not be replaced by a new one.
    EXPECT_EQ(after.readAll(), QByteArray(4096, 'x'));
}

} // namespace
