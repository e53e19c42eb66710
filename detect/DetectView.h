#pragma once

#include <QString>
#include <QStringList>

// What the auto-detect session needs of the main window: its monitor, the port group's two lists
// and the "自动查找" button. The session decides which entry to select; the window only applies it.
class DetectView {
public:
    virtual ~DetectView() = default;

    virtual void AddMonitorLine(const QString& text) = 0;
    // The texts of ComboPort ("COM" + number) and of Combt ("300" ... "115200"), in list order.
    virtual QStringList comPortEntries() const = 0;
    virtual QStringList baudEntries() const = 0;
    virtual void selectComPortEntry(int index) = 0;
    virtual void selectBaudEntry(int index) = 0;
    // Command1.
    virtual void setDetectButtonEnabled(bool on) = 0;
};
