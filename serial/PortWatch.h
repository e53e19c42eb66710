#pragma once

#include "serial/AdapterWatcher.h"
#include "serial/PortDiagnosis.h"
#include "serial/PortInfo.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Clock;
class PortInventory;
class cComm;

// The window's port, watched: names what is wrong when it does not open (or opens slowly), and when
// its adapter is unplugged waits for the same adapter and reopens the port on it with the same line
// settings, under the same COM number.
class PortWatch : public QObject {
    Q_OBJECT
public:
    // Points a COM number at another device for the rest of the run (the serial backend's map).
    using MoveTo = std::function<void(int com, const QString& device)>;

    PortWatch(Clock& clock, const PortInventory& inventory, PortDiagnosis diagnosis, MoveTo moveTo,
              QObject* parent = nullptr);

    void attach(cComm& comm);
    // After cComm::OpenComm, with what it returned.
    void opened(qint32 openStatus);
    // The user closed the port: stop waiting for it.
    void closed();
    // The port's adapter went away; the port has been closed. Only a port opened through opened()
    // is known well enough to be reopened.
    void lost();

    bool waiting() const { return m_watcher.watching(); }
    const PortInfo& identity() const { return m_identity; }

signals:
    void monitorLine(const QString& text);
    void reopened();

private:
    void onAdapterBack(const PortInfo& now);

    const PortInventory& m_inventory;
    PortDiagnosis m_diagnosis;
    MoveTo m_moveTo;
    AdapterWatcher m_watcher;
    QPointer<cComm> m_comm;
    PortInfo m_identity;
};
