// Soak criteria: the JSON file and the remembered settings give back what was set.
#include "trend/SoakCriteria.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// Every optional limit is set, with values that a careless conversion would spoil: a duration with
// half a second (5400.5 s), a negative reference, and a fault limit of 0, which must stay distinct
// from no limit.
SoakCriteria everyLimit()
{
    SoakCriteria c;
    c.duration = 5400500ms;
    c.band = SoakCriteria::Band{-10.5, 0.25};
    c.channelsWithin = 0.3;
    c.maxMisses = 2;
    c.maxFaults = 0;
    c.maxStdDev = 0.05;
    return c;
}

// The counterpart to everyLimit(): each optional stays empty, so a round trip that turned "no
// limit" into 0 would show.
SoakCriteria durationOnly()
{
    SoakCriteria c;
    c.duration = 60s;
    return c;
}

TEST(SoakCriteriaTest, JsonRoundTrip)
{
    for (const SoakCriteria& c : {everyLimit(), durationOnly()}) {
        // Goes through the text form, so number formatting and parsing are covered too, not just
        // the object in memory.
        const QByteArray text = QJsonDocument(c.toJson()).toJson();
        QString error;
        const std::optional<SoakCriteria> back =
            SoakCriteria::fromJson(QJsonDocument::fromJson(text).object(), &error);
        ASSERT_TRUE(back) << error.toStdString();
        EXPECT_EQ(*back, c) << text.toStdString();
    }
    // An unset limit leaves its key out altogether; a null or a 0 in its place would break this
    // equality.
    EXPECT_EQ(durationOnly().toJson(), (QJsonObject{{QStringLiteral("duration_s"), 60.0}}));
}

TEST(SoakCriteriaTest, JsonFileAsAUserWritesIt)
{
    const QByteArray text = R"({"duration_s": 3600, "band": {"reference": 25, "tolerance": 0.5},
                                "max_misses": 3})";
    const std::optional<SoakCriteria> c = SoakCriteria::fromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->duration, 3600s);
    EXPECT_EQ(c->band, (SoakCriteria::Band{25.0, 0.5}));
    EXPECT_EQ(c->maxMisses, 3);
    // Keys missing from the file give empty limits, which judge nothing. A 0 here would instead
    // refuse the first fault.
    EXPECT_FALSE(c->channelsWithin);
    EXPECT_FALSE(c->maxFaults);
    EXPECT_FALSE(c->maxStdDev);
}

TEST(SoakCriteriaTest, BadJsonIsRefusedWithTheKeyNamed)
{
    // Each row pairs a faulty object with text its error must contain. The key matters as much as
    // the refusal: a row with a typing slip in its JSON would parse to an empty object and be
    // refused for duration_s, so the rows that expect another key would fail and show it.
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        {R"({})", "duration_s"},
        {R"({"duration_s": 0})", "duration_s"},
        {R"({"duration_s": "1h"})", "duration_s"},
        {R"({"duration_s": 60, "band": {"tolerance": 0.5}})", "band.reference"},
        {R"({"duration_s": 60, "band": {"reference": 25}})", "band.tolerance"},
        {R"({"duration_s": 60, "band": {"reference": 25, "tolerance": -1}})", "tolerance"},
        {R"({"duration_s": 60, "band": {"reference": 25, "tolerance": 0}})",
         "band.tolerance must be above 0"},
        {R"({"duration_s": 60, "max_misses": 1.5})", "max_misses"},
        {R"({"duration_s": 60, "max_misses": 1e12})", "max_misses"}, // beyond any count of polls
        {R"({"duration_s": 60, "max_faults": -1})", "max_faults"},
        {R"({"duration_s": 60, "channels_within": "x"})", "channels_within"},
        {R"({"duration_s": 60, "max_std_dev": -0.1})", "max_std_dev"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(SoakCriteria::fromJson(QJsonDocument::fromJson(c.json).object(), &error)) << c.json;
        EXPECT_TRUE(error.contains(QLatin1String(c.key))) << c.json << " -> " << error.toStdString();
    }
}

TEST(SoakCriteriaTest, SettingsRoundTripAndALimitTurnedOffStaysOff)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kt70tool.conf"));
    {
        // Each block closes its QSettings, which writes pending changes out before the next block
        // opens the file. save() and load() work in the current group, so both sides must enter
        // the same one.
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Soak"));
        everyLimit().save(settings);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Soak"));
        EXPECT_EQ(SoakCriteria::load(settings), everyLimit());
        // Saved over a group that still holds every limit. Writing just the limits that are set
        // would leave the old band and counts behind, and the load below would bring them back.
        durationOnly().save(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Soak"));
    EXPECT_EQ(SoakCriteria::load(settings), durationOnly());
}

TEST(SoakCriteriaTest, UnusableWithTheColumnsPolled)
{
    const ReadingColumns ch1Only{{ReadingColumn::Reading::Ch1, Resolution::Tenths}};
    const ReadingColumns boardOnly{{ReadingColumn::Reading::ModuleTemperature, Resolution::Tenths}};
    const ReadingColumns both{{ReadingColumn::Reading::Ch1, Resolution::Tenths},
                              {ReadingColumn::Reading::Ch2, Resolution::Hundredths}};
    SoakCriteria c = durationOnly();
    // A limit on the difference needs both channels among the columns, so CH1 alone makes it
    // unusable.
    c.channelsWithin = 0.2;
    EXPECT_TRUE(c.unusableWith(ch1Only));
    EXPECT_FALSE(c.unusableWith(both));
    SoakCriteria b = durationOnly();
    // The default band must itself be usable, or the CH1 check below would fail. With the board
    // temperature as the sole column it has nothing to judge, since the band applies to CH1 and
    // CH2.
    b.band = SoakCriteria::Band{};
    EXPECT_TRUE(b.unusableWith(boardOnly));
    EXPECT_FALSE(b.unusableWith(ch1Only));
    SoakCriteria zero = durationOnly();
    zero.duration = 0ms;
    EXPECT_TRUE(zero.unusableWith(both));
    // A band that can judge nothing (the window's tolerance box goes down to 0).
    const std::pair<SoakCriteria::Band, const char*> bands[] = {
        {{25.0, 0.0}, "the band's tolerance must be above 0 °C"},
        {{25.0, -0.5}, "the band's tolerance must be above 0 °C"},
        {{std::nan(""), 0.5}, "the band's reference must be a temperature"},
        {{25.0, std::nan("")}, "the band's tolerance must be above 0 °C"},
    };
    // NaN compares false with everything, so a check written as tolerance <= 0 would let it pass.
    // The table expects NaN to get the same message as 0 and -0.5.
    for (const auto& [band, why] : bands) {
        SoakCriteria s = durationOnly();
        s.band = band;
        EXPECT_EQ(s.unusableWith(both), QString::fromUtf8(why)) << why;
    }
}

} // namespace
