/*
 * Turns an invocation into an open line and the objects that talk over it. openFrom() resolves the
 * options, builds a session and opens its port, and hands the session over only if these steps
 * succeed. The constructor stacks the parts: the line on the clock, the engine on the line, the
 * client on the engine and, with a log file, a recorder listening to the engine. The station is
 * held both in m_settings and in the client, so reopen() and moveTo() change the two together.
 */
#include "ctl/Session.h"

#include "ctl/Console.h"
#include "ctl/OpenFailure.h"
#include "ctl/TrafficRecorder.h"

#include "device/LineFactory.h"
#include "device/PortLine.h"
#include "device/RegisterMap.h"
#include "trafficlog/TrafficLog.h"

#include "serial/QSerialPortBackend.h"
#include "serial/cComm.h"

#include <QHostAddress>
#include <QHostInfo>

namespace {

QList<int> offeredPorts()
{
    QSerialPortBackend backend;
    return RememberedLine::offeredPorts(backend, cComm::kPortListSize);
}

QList<int> pcBaudRates()
{
    return QList<int>(kPcBaudRates.begin(), kPcBaudRates.end());
}

// A gateway whose name does not resolve is a wrong option, refused before any connection is tried.
bool resolves(const NetworkAddress& address)
{
    if (!QHostAddress(address.host).isNull())
        return true;
    const QHostInfo info = QHostInfo::fromName(address.host);
    return info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
}

} // namespace

QString framingText(const PortSettings& s)
{
    return s.framing();
}

std::optional<LineOptions> Session::lineOptions(const Invocation& invocation)
{
    const bool portGiven = invocation.isSet(QStringLiteral("port"));
    RememberedLine remembered;
    // Nothing to look up when both are given: a scripted call does not pay for the window's store.
    if (!portGiven || !invocation.isSet(QStringLiteral("baud"))) {
        const std::unique_ptr<QSettings> store = RememberedLine::openStore();
        // With --port given, an empty function is passed: listing the ports would need a serial
        // backend only to look for a port already chosen.
        remembered = RememberedLine::read(*store, pcBaudRates(),
                                          portGiven ? std::function<QList<int>()>() : offeredPorts);
    }
    QString error;
    std::optional<LineOptions> options = LineOptions::parse(*invocation.parser, remembered, &error);
    if (!options) {
        Console::message(error);
        return std::nullopt;
    }
    if (options->settings.port.isEmpty()) {
        Console::message(QStringLiteral(
            "no port given and none remembered: use --port COMn, a device path or a gateway address"));
        return std::nullopt;
    }
    // A serial port has no network address and skips this. A literal IP address passes without a
    // lookup, while a host name blocks here until the lookup answers.
    if (options->network && !resolves(*options->network)) {
        Console::message(
            QStringLiteral("--port %1: host %2 not found; accepted: %3")
                .arg(options->settings.port, options->network->host, NetworkAddress::acceptedForms()));
        return std::nullopt;
    }
    return options;
}

Session::Opened Session::openFrom(const Invocation& invocation)
{
    const std::optional<LineOptions> line = lineOptions(invocation);
    if (!line)
        return {nullptr, ExitCode::UsageOrBadValue};
    auto session = std::make_unique<Session>(*line);
    // A session that fails to open is destroyed on this return; only the exit code leaves.
    if (const ExitCode opened = session->open(); opened != ExitCode::Success)
        return {nullptr, opened};
    return {std::move(session), ExitCode::Success};
}

Session::Session(const LineOptions& options)
    : m_settings(options.settings), m_line(LineFactory::create(options.settings.port, m_clock))
{
    m_engine = std::make_unique<TransactionEngine>(*m_line, m_clock, options.engineOptions());
    m_client = std::make_unique<DeviceClient>(*m_engine, m_settings.station);
    // Set up before open(), so the first request is already recorded. m_recorder is declared last
    // and so destroyed first, while the engine, line and log it refers to still exist; the wait in
    // the destructor body comes earlier still, so late bytes it meets can be logged.
    if (!options.logFile.isEmpty()) {
        m_log = TrafficRecorder::openFileLog(m_clock, options.logFile);
        m_recorder = std::make_unique<TrafficRecorder>(*m_engine, *m_line, *m_log, device());
    }
}

Session::~Session()
{
    // A reply still owed after a miss must not reach the next program that opens the port.
    if (m_line->isOpen())
        m_engine->waitUntilSettled();
}

QString Session::device() const
{
    const auto* serial = qobject_cast<const PortLine*>(m_line.get());
    return serial ? serial->devicePath(m_settings.port) : m_settings.port;
}

QString Session::lineText() const
{
    if (m_settings.isNetwork())
        return QStringLiteral("%1 unit %2").arg(m_settings.port).arg(m_settings.station);
    const QString device = this->device();
    // COM3 with device /dev/ttyUSB0 becomes "COM3 (/dev/ttyUSB0)"; a port given as its own device
    // path, or with no device known, is named once.
    const QString port = device.isEmpty() || device == m_settings.port
                             ? m_settings.port
                             : QStringLiteral("%1 (%2)").arg(m_settings.port, device);
    return QStringLiteral("%1 at %2, station %3").arg(port, m_settings.text()).arg(m_settings.station);
}

ExitCode Session::open()
{
    const Outcome opened = m_line->open(m_settings);
    if (opened.ok())
        return ExitCode::Success;
    OpenFailure::report(lineText(), m_settings.port, device(), opened);
    return exitCodeFor(opened);
}

// The settings and the client's station change before the line is asked, so they stay changed when
// it refuses; unlike open(), this reports nothing itself and leaves the Outcome to the caller.
Outcome Session::reopen(const PortSettings& settings)
{
    // The line keeps the port open and only takes the new settings.
    m_settings = settings;
    m_client->setStation(settings.station);
    return m_line->open(settings);
}

void Session::moveTo(quint8 station)
{
    m_settings.station = station;
    m_client->setStation(station);
}
