// Renders the splash offscreen to a PNG, for looking at the layout: splash_snapshot FILE.png [hover]
// With "hover" the pointer is taken over the link first, so the link shows its hover colour.
#include "app/frmSplash.h"
#include "tests/support/VirtualClock.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VirtualClock clock;
    frmSplash splash(clock, [] {});
    splash.setAttribute(Qt::WA_DeleteOnClose, false);
    splash.show();
    if (argc > 2 && QByteArray(argv[2]) == "hover") {
        auto* url = splash.findChild<QLabel*>(QStringLiteral("labURL"));
        const QPointF p = url->rect().center();
        QMouseEvent move(QEvent::MouseMove, p, url->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(url, &move);
    }
    QApplication::processEvents();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frmSplash.png");
    return splash.grab().save(file) ? 0 : 1;
}
