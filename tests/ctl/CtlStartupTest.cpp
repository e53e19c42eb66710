// What kt70ctl maps at start-up: Qt Gui only for calibrate (through its certificate module), the MQTT
// libraries only once a broker is contacted. Read from the dynamic loader's own account (LD_DEBUG=files).
#include "tests/ctl/CtlRun.h"
#include "tests/support/SimProcess.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The libraries the loader opened, by file name, from its LD_DEBUG=files lines on stderr.
QSet<QString> loadedLibraries(const QString& err)
{
    static const QRegularExpression file(QStringLiteral("file=(?:\\S*/)?(lib[^\\s/]+\\.so[^\\s]*)"));
    QSet<QString> names;
    for (auto it = file.globalMatch(err); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

bool anyStartsWith(const QSet<QString>& names, const QString& prefix)
{
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.startsWith(prefix); });
}

struct StartupCase {
    const char* name;
    QStringList arguments;
    bool gui;
};

void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << c.name;
}

class CtlStartup : public ::testing::TestWithParam<StartupCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start({QStringLiteral("--no-drift")})) << qPrintable(sim.errorString());
        qputenv("LD_DEBUG", "files");
    }
    void TearDown() override { qunsetenv("LD_DEBUG"); }

    SimProcess sim;
    QTemporaryDir state; // calibrate's points, kept out of the user's data folder
};

TEST_P(CtlStartup, MapsOnlyWhatTheCommandUses)
{
    CtlRun ctl(sim.overrideDir());
    QStringList arguments = GetParam().arguments;
    arguments << QStringLiteral("--port") << QStringLiteral("COM%1").arg(sim.comNumber());
    if (arguments.first() == QLatin1String("calibrate"))
        arguments << QStringLiteral("--state") << state.path();
    const CtlRun::Result r = ctl.run(arguments);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err.right(2000));
    const QSet<QString> loaded = loadedLibraries(r.err);
    // The account is there at all: Qt Core is always loaded.
    ASSERT_TRUE(anyStartsWith(loaded, QStringLiteral("libQt6Core.so"))) << qPrintable(r.err.left(2000));
    EXPECT_EQ(anyStartsWith(loaded, QStringLiteral("libQt6Gui.so")), GetParam().gui);
    EXPECT_EQ(r.err.contains(QLatin1String("kt70ctl-certificate.so")), GetParam().gui);
    EXPECT_FALSE(anyStartsWith(loaded, QStringLiteral("libmosquitto.so")));
    EXPECT_FALSE(anyStartsWith(loaded, QStringLiteral("libssl.so")));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CtlStartup,
    ::testing::Values(StartupCase{"read", {QStringLiteral("read"), QStringLiteral("ch1")}, false},
                      StartupCase{"monitorWithoutBroker",
                                  {QStringLiteral("monitor"), QStringLiteral("ch1"),
                                   QStringLiteral("--count"), QStringLiteral("1"),
                                   QStringLiteral("--interval"), QStringLiteral("200ms")},
                                  false},
                      StartupCase{"calibrateShow",
                                  {QStringLiteral("calibrate"), QStringLiteral("--channel"),
                                   QStringLiteral("1"), QStringLiteral("show")},
                                  true}),
    [](const ::testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

} // namespace
