#include "serial/PortWatch.h"

#include "serial/PortInventory.h"
#include "serial/cComm.h"

PortWatch::PortWatch(Clock& clock, const PortInventory& inventory, PortDiagnosis diagnosis, MoveTo moveTo,
                     QObject* parent)
    : QObject(parent), m_inventory(inventory), m_diagnosis(std::move(diagnosis)), m_moveTo(std::move(moveTo)),
      m_watcher(clock, [&inventory] { return inventory.scan(); })
{
    connect(&m_watcher, &AdapterWatcher::adapterBack, this, &PortWatch::onAdapterBack);
}

void PortWatch::attach(cComm& comm)
{
    m_comm = &comm;
}

void PortWatch::opened(qint32 openStatus)
{
    if (!m_comm)
        return;
    m_watcher.stop();
    const PortInfo port = m_inventory.identify(m_comm->CommParam().Port);
    if (openStatus == cComm::Opened) {
        // Kept now: once the adapter is gone, sysfs no longer says who it was.
        m_identity = port;
        if (const auto slow = m_diagnosis.latency(port))
            emit monitorLine(monitorText(port, *slow));
        return;
    }
    m_identity = {};
    if (port.device.isEmpty())
        return;
    for (const PortProblem& problem : m_diagnosis.diagnose(port))
        emit monitorLine(monitorText(port, problem));
}

void PortWatch::closed()
{
    m_watcher.stop();
}

void PortWatch::lost()
{
    if (!m_comm || m_identity.device.isEmpty() || m_identity.com != m_comm->CommParam().Port)
        return;
    if (m_watcher.watch(m_identity))
        emit monitorLine(tr("串口 COM%1: 等待同一适配器 (%2) 重新接入, 接入后自动重新打开")
                             .arg(m_identity.com)
                             .arg(adapterSummary(m_identity)));
}

void PortWatch::onAdapterBack(const PortInfo& now)
{
    if (!m_comm || m_comm->PortOpen())
        return;
    const int com = m_identity.com;
    // A by-id link follows the adapter if it is renumbered again.
    const QString device = now.byIdNames.isEmpty() ? now.device : now.byIdNames.first();
    if (now.com != com || now.device != m_identity.device)
        m_moveTo(com, device);
    if (m_comm->ReopenComm() != cComm::Opened) {
        // The device may not be ready yet (udev still setting it up): try again on the next rescan.
        m_watcher.watch(m_identity);
        return;
    }
    PortInfo identity = now;
    identity.com = com;
    identity.device = device;
    m_identity = identity;
    emit monitorLine(tr("串口 COM%1 已重新连接 (%2), 线路设置不变").arg(com).arg(adapterSummary(now)));
    emit reopened();
}
