/*
 * Checks the numbers kt70ctl exits with and the texts it prints for readings. Outcomes and
 * finished chamber modules are mapped to exit codes, and one shared set of raw register values is
 * written as table, JSON and CSV, in units and raw. The last test takes list positions through the
 * JSON form and back to the same raw value.
 */
#include "ctl/ExitCode.h"
#include "ctl/ChamberCommand.h"
#include "ctl/ReadingFormat.h"

#include "device/Outcome.h"
#include "device/RegisterMap.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

TEST(ExitCodes, EachOutcomeKindHasItsCode)
{
    using K = Outcome::Kind;
    // Several kinds share a code: a reply with a failed check or a wrong echo counts as no reply,
    // and every port problem gives PortUnavailable.
    const std::pair<K, ExitCode> cases[] = {
        {K::Ok, ExitCode::Success},
        {K::BadValue, ExitCode::UsageOrBadValue},
        {K::ReadOnly, ExitCode::UsageOrBadValue},
        {K::UnknownParameter, ExitCode::UsageOrBadValue},
        {K::NoReply, ExitCode::NoReply},
        {K::CheckFailed, ExitCode::NoReply},
        {K::EchoMismatch, ExitCode::NoReply},
        {K::Exception, ExitCode::Exception},
        {K::ReadBackDiffers, ExitCode::ReadBackDiffers},
        {K::PortMissing, ExitCode::PortUnavailable},
        {K::PermissionDenied, ExitCode::PortUnavailable},
        {K::PortBusy, ExitCode::PortUnavailable},
        {K::NotSerialPort, ExitCode::PortUnavailable},
        {K::PortLost, ExitCode::PortUnavailable},
    };
    for (const auto& [kind, code] : cases)
        EXPECT_EQ(toInt(exitCodeFor(Outcome::of(kind))), toInt(code)) << int(kind);
    const QString help = exitCodeHelp();
    // The spaces on both sides make the digit match as an entry of its own and not as part of
    // another number in the help text.
    for (int code = 0; code <= 7; ++code)
        EXPECT_TRUE(help.contains(QStringLiteral("  %1  ").arg(code))) << qPrintable(help);
}

// Builds a module whose run is over. No judged step and no failure leaves it NotJudged; a failure
// gives Fail even without a judged step.
ChamberModule finished(int judgedSteps, bool failed)
{
    ChamberModule m(1, {{ReadingColumn::Reading::Ch1}});
    for (int i = 0; i < judgedSteps; ++i)
        m.stepJudged();
    if (failed)
        m.fail(ChamberFailure{});
    m.finish();
    return m;
}

TEST(ExitCodes, AChamberRunFailsOverNotJudgedOverPass)
{
    const ChamberModule pass = finished(2, false);
    const ChamberModule fail = finished(1, true);
    const ChamberModule unjudged = finished(0, false);
    const ChamberModule silent = finished(0, true); // never answered: FAIL without a step
    ASSERT_EQ(unjudged.verdict(), ChamberModule::Verdict::NotJudged);
    ASSERT_EQ(silent.verdict(), ChamberModule::Verdict::Fail);
    // The worst verdict decides, whatever the order of the modules: {unjudged, fail, pass} gives
    // ModuleFailed although the unjudged one comes first.
    const std::pair<std::vector<ChamberModule>, ExitCode> cases[] = {
        {{pass, pass}, ExitCode::Success},
        {{pass, unjudged}, ExitCode::NotJudged},
        {{unjudged, unjudged}, ExitCode::NotJudged},
        {{unjudged, fail, pass}, ExitCode::ModuleFailed},
        {{silent, unjudged}, ExitCode::ModuleFailed},
    };
    for (const auto& [modules, code] : cases)
        EXPECT_EQ(toInt(ChamberCommand::exitCodeFor(modules)), toInt(code)) << modules.size();
    EXPECT_EQ(toInt(ExitCode::NotJudged), 7);
}

QVector<Reading> sample()
{
    // Values are raw 16-bit register words, with negative ones in two's complement. 253 is 25.3 °C
    // in tenths, -15 is -1.5 °C, -2048 marks a sensor fault, and baud 6 is a list position that
    // stands for 19200.
    return {Reading::of(Param::Ch1, 253),
            Reading::of(Param::Ch2, quint16(qint16(-2048))),
            Reading::of(Param::Offset1, quint16(-15)),
            Reading::of(Param::Parity, 2),
            Reading::of(Param::Baud, 6),
            Reading::of(Param::Id, 0x5A3C)};
}

TEST(ReadingFormats, UnitsByDefaultWordsWithRaw)
{
    const QString table = ReadingFormat::table(sample(), false);
    // The module ID as the windows show it, decimal and hex; the VALUE column is as wide as it.
    EXPECT_TRUE(table.startsWith(QLatin1String("PARAM    VALUE           UNIT\n"))) << qPrintable(table);
    // A row without a unit ends right after its value, with no padding before the line break.
    EXPECT_TRUE(table.contains(QStringLiteral("parity   even\n"))) << qPrintable(table);
    EXPECT_TRUE(table.contains(QStringLiteral("ch1      25.3            °C\n"))) << qPrintable(table);
    EXPECT_TRUE(table.contains(QStringLiteral("ch2      fault           (sensor open or shorted)\n")))
        << qPrintable(table);
    EXPECT_TRUE(table.contains(QStringLiteral("baud     19200           bit/s\n"))) << qPrintable(table);
    EXPECT_TRUE(table.endsWith(QStringLiteral("\nid       23100 (0x5A3C)\n"))) << qPrintable(table);
    // Raw output drops the hex form of the ID and leaves the decimal number alone.
    EXPECT_TRUE(ReadingFormat::table(sample(), true).endsWith(QStringLiteral("\nid       23100\n")))
        << qPrintable(ReadingFormat::table(sample(), true));

    const QJsonObject json = QJsonDocument::fromJson(ReadingFormat::json(sample(), false).toUtf8()).object();
    EXPECT_DOUBLE_EQ(json.value("ch1").toDouble(), 25.3);
    // A fault becomes null, so a reader of the JSON cannot mistake -2048 for a temperature of
    // -204.8.
    EXPECT_TRUE(json.value("ch2").isNull());
    EXPECT_DOUBLE_EQ(json.value("offset1").toDouble(), -1.5);
    EXPECT_EQ(json.value("parity").toString(), QStringLiteral("even"));
    EXPECT_EQ(json.value("baud").toInt(), 19200);
    EXPECT_EQ(json.value("id").toInt(), 0x5A3C);

    // Raw values keep their sign: ch2 is -2048, not the unsigned 63488. The baud rate is its list
    // position, 6.
    const QJsonObject raw = QJsonDocument::fromJson(ReadingFormat::json(sample(), true).toUtf8()).object();
    EXPECT_EQ(raw.value("ch1").toInt(), 253);
    EXPECT_EQ(raw.value("ch2").toInt(), -2048);
    EXPECT_EQ(raw.value("offset1").toInt(), -15);
    EXPECT_EQ(raw.value("baud").toInt(), 6);

    // In CSV a fault keeps its word and leaves the unit empty, and the ID is written in hex,
    // whereas JSON gives it as a number.
    EXPECT_EQ(ReadingFormat::csv(sample(), false),
              QStringLiteral("param,value,unit\nch1,25.3,°C\nch2,fault,\noffset1,-1.5,°C\nparity,even,\n"
                             "baud,19200,bit/s\nid,0x5A3C,\n"));
}

// What dump writes of a list register is what apply reads back as the same position: a position the
// list does not document is "position N", never a number of bit/s or a null.
TEST(ReadingFormats, AListPositionRoundTripsThroughTheProfile)
{
    // Documented positions are written as their meaning, a number where there is one: baud
    // position 5 gives 9600 and stop position 1 gives 1.5. The others are written as text.
    const std::pair<Reading, QJsonValue> cases[] = {
        {Reading::of(Param::Baud, 5), 9600},
        {Reading::of(Param::Baud, 0), QStringLiteral("position 0")}, // "unsupported"
        {Reading::of(Param::Baud, 12), QStringLiteral("position 12")},
        {Reading::of(Param::Parity, 1), QStringLiteral("odd")},
        {Reading::of(Param::Parity, 7), QStringLiteral("position 7")},
        {Reading::of(Param::Stop, 1), 1.5},
    };
    for (const auto& [reading, json] : cases) {
        const QJsonValue written = ReadingFormat::jsonValue(reading, false);
        EXPECT_EQ(written, json) << info(reading.param).name << " " << reading.raw;
        const QString text = written.isString() ? written.toString() : QString::number(written.toDouble());
        // Each form has its own way back. 9600 goes through encodeText and gives 5 again;
        // "position 12" goes through parsePosition and gives 12.
        if (isDocumentedPosition(reading.param, reading.raw)) {
            const Encoded back = encodeText(reading.param, text);
            ASSERT_TRUE(back.ok()) << qPrintable(text);
            EXPECT_EQ(back.raw, reading.raw) << qPrintable(text);
        } else {
            EXPECT_EQ(parsePosition(reading.param, text), reading.raw) << qPrintable(text);
        }
    }
}

} // namespace
