// Renders the main window reading a simulated module to a PNG, for the pictures in docs/:
// kt70_live_snapshot FILE.png [advanced] [en]
// kt70sim runs on a pseudo-terminal as COM1 at 9600 bit/s; the window opens it and presses each read
// button in turn, as a technician meeting a module does, through the real serial layer and Qt timers.
#include "app/frmMain.h"
#include "tests/support/ToolRig.h"
#include "translations/Translator.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

constexpr int kReplyWaitMs = 3000;

// The read buttons of the panels, top to bottom: temperatures, offsets, B values, station, rate,
// module temperature, hardware ID.
const QStringList kReadButtons = {"Command12", "Command22", "Command54", "Command20",
                                  "Command7",  "Command25", "Command58"};
// With 高级参数: the NTC resistances, parity and stop bits as well.
const QStringList kAdvancedReadButtons = {"Command66", "Command57", "Command65"};

// How the monitor heads a reply, in the window's language ("接收:" / "Received:").
QString replyHeading()
{
    return QCoreApplication::translate("ReplyDecoder", "接收: \r\n").trimmed();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("en")))
        Translator::apply(Translator::Language::English);
    ToolRig rig;
    if (!rig.start({QStringLiteral("--baud"), QStringLiteral("9600"), QStringLiteral("--no-drift")}, true) ||
        !rig.openPort(9600)) {
        std::fprintf(stderr, "kt70_live_snapshot: %s\n", qPrintable(rig.error()));
        return 1;
    }
    QStringList buttons = kReadButtons;
    if (args.contains(QStringLiteral("advanced"))) {
        rig.window().findChild<QAction*>(QStringLiteral("actionAdvanced"))->setChecked(true);
        buttons += kAdvancedReadButtons;
    }
    const QString heading = replyHeading();
    for (const QString& button : buttons) {
        const int before = rig.window().monitorText().count(heading);
        rig.click(button);
        if (!QTest::qWaitFor([&] { return rig.window().monitorText().count(heading) > before; },
                             kReplyWaitMs)) {
            std::fprintf(stderr, "kt70_live_snapshot: no reply to %s\n", qPrintable(button));
            return 1;
        }
    }
    QTest::qWait(200); // the status line and the last field repaint
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frmMain.png");
    return rig.window().grab().save(file) ? 0 : 1;
}
