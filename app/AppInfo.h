#pragma once

#include <QCoreApplication>
#include <QString>

// Names and texts that the splash, the main window and message boxes share.
namespace AppInfo {

// The executable's name: the settings store and the desktop entry are keyed by it.
inline const QString kExecutableName = QStringLiteral("kt70tool");
// Title of message boxes that name none of their own.
inline QString appTitle()
{
    return QCoreApplication::translate("AppInfo", "KT70 调试软件");
}
// The maker's web address, shown on the splash and, in capitals, in the main window's caption.
inline const QString kMakerWebAddress = QStringLiteral("www.veltrona.example");

} // namespace AppInfo
