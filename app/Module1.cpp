#include "app/Module1.h"

#include "app/AppInfo.h"
#include "app/frmSplash.h"

#include <QApplication>

namespace Module1 {

bool SplashTimerOn = false;

namespace {
// The sizes of the freedesktop icon theme that the icon is drawn in, also installed there.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};
} // namespace

QIcon ApplicationIcon()
{
    QIcon icon;
    for (int size : kIconSizes)
        icon.addFile(QStringLiteral(":/kt70/icons/hicolor/%1x%1/apps/kt70tool.png").arg(size),
                     QSize(size, size));
    return icon;
}

void Main(Clock& clock, std::function<void()> showMainWindow)
{
    QApplication::setWindowIcon(ApplicationIcon());
    // Lets the desktop match the windows to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(AppInfo::kExecutableName);

    SplashTimerOn = true;
    auto* splash = new frmSplash(clock, std::move(showMainWindow));
    splash->show();
    splash->activateWindow();
}

} // namespace Module1
