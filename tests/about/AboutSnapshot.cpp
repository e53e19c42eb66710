// Renders the dialog "关于" offscreen to a PNG, for docs/: about_snapshot FILE.png [en]
// The places are those of a user "zhang" on Linux; no file manager opens them here, so the dialog says
// so and names the path, as it does on a machine without one.
#include "about/AboutDialog.h"
#include "app/AppInfo.h"
#include "translations/Translator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("en")))
        Translator::apply(Translator::Language::English);
    using P = AboutDialog::Place;
    const QString home = QStringLiteral("/home/zhang");
    AboutDialog::Services services;
    services.title = [] { return AppInfo::appTitle(); };
    services.folders = {
        {P::Settings, home + "/.config/kt70tool/kt70tool.conf", home + "/.config/kt70tool"},
        {P::Records, home + "/Documents", home + "/Documents"},
        {P::Logs, home + "/.local/share/kt70tool/traffic", home + "/.local/share/kt70tool/traffic"},
        {P::Databases, home + "/.local/share/kt70tool/units.sqlite", home + "/.local/share/kt70tool"},
    };
    services.openUrl = [](const QUrl&) { return false; };
    AboutDialog dialog(services);
    dialog.show();
    dialog.openButton(P::Logs)->click();
    QApplication::processEvents();
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("about.png");
    return dialog.grab().save(file) ? 0 : 1;
}
