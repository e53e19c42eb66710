/*
 * Checks which Qt message types QtMessages::lines() passes on and that what it returns is split
 * into lines prefixed with "Qt: ".
 */
#include "ctl/QtMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(QtMessages, OnlySeriousOnesAreSaidUnlessAskedForAndAlwaysAsOwnLines)
{
    const QString xdg =
        QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-x'");
    // The text stays the same in each row, so type and flag alone decide. Without the flag, debug,
    // info and warning give an empty list while critical and fatal still come through; with it,
    // even a debug message is said.
    const struct {
        QtMsgType type;
        bool wanted;
        QStringList lines;
    } cases[] = {
        {QtDebugMsg, false, {}},
        {QtInfoMsg, false, {}},
        {QtWarningMsg, false, {}},
        {QtCriticalMsg, false, {QStringLiteral("Qt: ") + xdg}},
        {QtFatalMsg, false, {QStringLiteral("Qt: ") + xdg}},
        {QtWarningMsg, true, {QStringLiteral("Qt: ") + xdg}},
        {QtDebugMsg, true, {QStringLiteral("Qt: ") + xdg}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtMessages::lines(c.type, xdg, c.wanted), c.lines) << int(c.type) << " " << c.wanted;

    // A message of several lines becomes as many lines of kt70ctl's, none of them empty.
    EXPECT_EQ(
        QtMessages::lines(QtCriticalMsg, QStringLiteral("QIODevice::read: device not open\n\n  at x\n"),
                          false),
        (QStringList{QStringLiteral("Qt: QIODevice::read: device not open"), QStringLiteral("Qt: at x")}));
}

} // namespace
