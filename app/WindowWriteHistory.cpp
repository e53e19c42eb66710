/*
 * Watches the request session and turns confirmed writes into history events with the values
 * before and after. A Sent outcome puts the request into m_sent, and the Ok that follows pairs it
 * with the reply: tookReply learns registers and the module's ID from reads, while wrote has
 * eventOf build the event and records it. What is known is kept in m_known by port and station, so
 * a read must have brought the ID before a write can be recorded.
 */
#include "app/WindowWriteHistory.h"

#include "device/Frame.h"
#include "device/Reading.h"
#include "device/RegisterMap.h"
#include "history/HistoryStore.h"
#include "session/RequestOutcome.h"
#include "session/RequestSession.h"

namespace {

const QString kTool = QStringLiteral("kt70tool");

QString paramName(quint16 reg)
{
    if (const std::optional<Param> p = paramAtRegister(reg))
        return QString::fromLatin1(info(*p).name);
    // Register 42 becomes "0x002A": only the digits are raised to upper case, the x stays small.
    return QStringLiteral("0x%1").arg(QString::number(reg, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

double valueOf(quint16 reg, quint16 word)
{
    // A register without a known parameter keeps its raw word, so the values before and after an
    // event have the same form.
    if (const std::optional<Param> p = paramAtRegister(reg))
        return Reading::of(*p, word).value;
    return word;
}

bool isWriteRequest(const Frame& frame)
{
    return frame.function() == Frame::kWriteSingle || frame.function() == Frame::kWriteMultiple;
}

} // namespace

WindowWriteHistory::WindowWriteHistory(RequestSession& session, Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services))
{
    connect(&session, &RequestSession::outcome, this, &WindowWriteHistory::onOutcome);
}

void WindowWriteHistory::onOutcome(const RequestOutcome& outcome)
{
    using K = Outcome::Kind;
    if (m_services.historyPath.isEmpty())
        return;
    switch (outcome.kind) {
    case K::Sent:
        // The later Ok carries the reply as its frame, so the request is kept here to tell which
        // registers it was about.
        m_sent = outcome.frame;
        return;
    case K::WaitingForLine:
    case K::Late:
        return; // neither ends the request that waits
    case K::Ok: {
        const Station at{m_services.line ? m_services.line().port : QString(), outcome.station};
        if (outcome.writeConfirmed())
            wrote(at, m_sent, outcome.baud);
        else
            tookReply(at, m_sent, outcome.frame);
        break;
    }
    default:
        break;
    }
    // The request has ended, so a later outcome must not be paired with it.
    m_sent.clear();
}

// A read's registers, the ID among them, are what the module holds now.
void WindowWriteHistory::tookReply(const Station& at, const QByteArray& request, const QByteArray& reply)
{
    const Frame asked = Frame::fromBytes(request);
    const Frame answer = Frame::fromBytes(reply);
    if (asked.function() != Frame::kReadHolding || answer.function() != Frame::kReadHolding)
        return;
    const QVector<quint16> words = answer.registers();
    // A reply with more or fewer words than were asked for cannot be matched to addresses and is
    // dropped whole. A read of 3 registers from 10 fills 10, 11 and 12.
    if (words.size() != asked.count())
        return;
    Known& known = m_known[at];
    for (int i = 0; i < words.size(); ++i) {
        const quint16 reg = quint16(asked.address() + i);
        known.words.insert(reg, words[i]);
        if (reg == registerOf(Param::Id)) {
            known.id = words[i];
            m_saidUnknown = false;
        }
    }
}

void WindowWriteHistory::wrote(const Station& at, const QByteArray& request, int baud)
{
    const Frame sent = Frame::fromBytes(request);
    if (!isWriteRequest(sent))
        return;
    const quint16 first = sent.address();
    const QVector<quint16> words =
        sent.function() == Frame::kWriteSingle ? QVector<quint16>{sent.value()} : sent.writtenValues();
    Known& known = m_known[at];
    // A station met for the first time gets an empty entry from the lookup above, so its ID is
    // unset and the write is only announced. Its words are still learned below.
    if (!known.id) {
        if (!m_saidUnknown && m_services.say)
            m_services.say(tr("未读取模块ID, 此次写入未记入模块档案"));
        m_saidUnknown = true;
    } else {
        HistoryEvent event = eventOf(*known.id, known, first, words);
        SessionTraffic::Line line = m_services.line ? m_services.line() : SessionTraffic::Line{};
        line.baud = baud; // the rate the request went out at, whatever the port group shows now
        event.line = lineText(line, at.address);
        HistoryStore store;
        if ((!store.open(m_services.historyPath) || !store.record(event)) && m_services.say)
            m_services.say(tr("模块档案未记录: %1").arg(store.error()));
    }
    // This has to wait until the event is built: eventOf takes the values before from known.words,
    // and storing the new words earlier would make both sides equal.
    for (int i = 0; i < words.size(); ++i)
        known.words.insert(quint16(first + i), words[i]);
    // The module answers at its new address from now on, and it is still the same module.
    if (first == registerOf(Param::Address) && words.size() == 1 && words.front() != at.address)
        m_known.insert(Station{at.port, words.front()}, m_known.take(at));
}

HistoryEvent WindowWriteHistory::eventOf(quint16 moduleId, const Known& known, quint16 first,
                                         const QVector<quint16>& words)
{
    HistoryEvent e;
    e.moduleId = moduleId;
    e.kind = HistoryKind::Written;
    e.time = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    e.tool = kTool;
    e.toolVersion = QStringLiteral(KT70_VERSION);
    QStringList names;
    for (int i = 0; i < words.size(); ++i) {
        const quint16 reg = quint16(first + i);
        // A register not seen yet leaves the value before empty, which keeps it apart from a
        // register that held 0.
        const auto before = known.words.constFind(reg);
        e.values.push_back(
            {paramName(reg),
             before == known.words.cend() ? std::nullopt : std::optional(valueOf(reg, *before)),
             valueOf(reg, words[i]), std::nullopt});
        names << e.values.back().param;
    }
    e.summary = QStringLiteral("wrote %1").arg(names.join(QStringLiteral(", ")));
    return e;
}

// "COM1 (/dev/ttyUSB0) at 9600 8N1, station 1", as kt70ctl names its line.
QString WindowWriteHistory::lineText(const SessionTraffic::Line& line, int station) const
{
    const QString port =
        line.device.isEmpty() ? line.port : QStringLiteral("%1 (%2)").arg(line.port, line.device);
    return QStringLiteral("%1 at %2 %3, station %4")
        .arg(port)
        .arg(line.baud)
        .arg(framingText(line.parity, line.stopBits))
        .arg(station);
}
