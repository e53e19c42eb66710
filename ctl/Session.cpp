#include "ctl/Session.h"

#include "ctl/Console.h"
#include "ctl/TrafficRecorder.h"

#include "device/RegisterMap.h"
#include "trafficlog/TrafficLog.h"

#include "serial/QSerialPortBackend.h"
#include "serial/Sio.h"
#include "serial/cComm.h"

namespace {

// The COM numbers the window would offer, in its order: those it can open now.
QList<int> openablePorts()
{
    QSerialPortBackend backend;
    QList<int> ports;
    for (int n = 1; n <= cComm::kPortListSize; ++n) {
        if (backend.open(n) == SIO_OK)
            ports << n;
        backend.close(n);
    }
    return ports;
}

QList<int> pcBaudRates()
{
    return QList<int>(kPcBaudRates.begin(), kPcBaudRates.end());
}

} // namespace

QString framingText(const PortSettings& s)
{
    return s.text().section(QLatin1Char(' '), 1);
}

std::optional<LineOptions> Session::lineOptions(const Invocation& invocation)
{
    const bool portGiven = invocation.isSet(QStringLiteral("port"));
    RememberedLine remembered;
    // Nothing to look up when both are given: a scripted call does not pay for the window's store.
    if (!portGiven || !invocation.isSet(QStringLiteral("baud"))) {
        const std::unique_ptr<QSettings> store = RememberedLine::openStore();
        remembered = RememberedLine::read(*store, pcBaudRates(),
                                          portGiven ? std::function<QList<int>()>() : openablePorts);
    }
    QString error;
    std::optional<LineOptions> options = LineOptions::parse(*invocation.parser, remembered, &error);
    if (!options) {
        Console::message(error);
        return std::nullopt;
    }
    if (options->settings.port.isEmpty()) {
        Console::message(
            QStringLiteral("no port given and none remembered: use --port COMn or a device path"));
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
    if (const ExitCode opened = session->open(); opened != ExitCode::Success)
        return {nullptr, opened};
    return {std::move(session), ExitCode::Success};
}

Session::Session(const LineOptions& options) : m_settings(options.settings)
{
    m_engine = std::make_unique<TransactionEngine>(m_line, m_clock, options.engineOptions());
    m_client = std::make_unique<DeviceClient>(*m_engine, m_settings.station);
    if (!options.logFile.isEmpty()) {
        m_log = TrafficRecorder::openFileLog(m_clock, options.logFile);
        m_recorder =
            std::make_unique<TrafficRecorder>(*m_engine, m_line, *m_log, m_line.devicePath(m_settings.port));
    }
}

Session::~Session()
{
    // A reply still owed after a miss must not reach the next program that opens the port.
    if (m_line.isOpen())
        m_engine->waitUntilSettled();
}

QString Session::lineText() const
{
    const QString device = m_line.devicePath(m_settings.port);
    const QString port = device.isEmpty() || device == m_settings.port
                             ? m_settings.port
                             : QStringLiteral("%1 (%2)").arg(m_settings.port, device);
    return QStringLiteral("%1 at %2, station %3").arg(port, m_settings.text()).arg(m_settings.station);
}

ExitCode Session::open()
{
    const Outcome opened = m_line.open(m_settings);
    if (opened.ok())
        return ExitCode::Success;
    Console::message(QStringLiteral("cannot open %1: %2").arg(lineText(), describe(opened)));
    return exitCodeFor(opened);
}

Outcome Session::reopen(const PortSettings& settings)
{
    // The line keeps the port open and only takes the new settings.
    m_settings = settings;
    m_client->setStation(settings.station);
    return m_line.open(settings);
}

void Session::moveTo(quint8 station)
{
    m_settings.station = station;
    m_client->setStation(station);
}
