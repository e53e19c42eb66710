// Renders the window "批量配置" offscreen after four units (a pass, a module silent mid-write, a stuck
// offset, an ID seen before) to a PNG, and the batch's PDF summary beside it:
// batch_snapshot WINDOW.png REPORT.pdf
#include "batch/window/BatchWindow.h"

#include "tests/batch/BenchModule.h"
#include "tests/support/FakeLender.h"
#include "tests/support/VirtualClock.h"

#include "device/RegisterMap.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

// Works like a bench operator on a virtual clock: it writes a profile, hands the window a fake
// line and lender, runs the units through the window's own buttons and then grabs the widget. The
// exit code is 0 when the PNG was saved, 1 when not and 2 for a wrong argument count.
int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin on construction. A value set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Counted after QApplication has taken Qt's own options, such as -platform, out of argv.
    if (argc != 3)
        return 2;
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("line-a.json"));
    QFile f(profile);
    f.open(QIODevice::WriteOnly);
    f.write(R"({"name": "line A", "parameters": {"address": 7, "baud": 19200, "offset1": 0.5, "b1": 3950},
        "check": {"ch1": {"reference": 25.8, "band": 0.3}, "module-temp": {"reference": 30, "band": 5}}})");
    // Flushes the buffered text, since loadProfile() opens the file by its name.
    f.close();

    VirtualClock clock;
    FakeLine line(clock);
    BenchModule bench(line);
    BatchWindow::Services services;
    // The suggested name is ignored: the PDF is the only report asked for, and its path is the
    // second argument.
    services.savePath = [&](const QString&) { return QString::fromLocal8Bit(argv[2]); };
    services.openUrl = [](const QUrl&) { return true; };
    FakeLender lender(line, QStringLiteral("COM3"));
    BatchWindow window(clock, lender, services);
    window.setDatabasePath(dir.filePath(QStringLiteral("units.sqlite")));
    window.loadProfile(profile);
    window.operatorEdit()->setText(QStringLiteral("张工"));
    window.benchEdit()->setText(QStringLiteral("工位 2"));
    window.show();

    // The fault goes in between plugging in and the click, so the unit meets it from its first
    // request. A disabled stop button marks the end of the unit.
    auto run = [&](QPushButton* button, quint16 id, const std::function<void()>& fault) {
        bench.plugIn(id);
        if (fault)
            fault();
        button->click();
        clock.advanceUntil([&] { return !window.stopButton()->isEnabled(); }, 20000);
    };
    run(window.startButton(), 0x1001, {});
    run(window.nextButton(), 0x1002, [&] { bench.writesLeft = 2; });
    run(window.nextButton(), 0x1003, [&] { bench.module->setStuck(info(Param::Offset1).reg, true); });
    run(window.nextButton(), 0x1004, {});
    // The profile accepts 25.5 .. 26.1 on ch1 (25.8 ± 0.3); this bath is at 26.4, under the first
    // unit's ID.
    run(window.nextButton(), 0x1001, [&] { bench.module->setBath(0, 26.4); });
    window.pdfButton()->click();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
