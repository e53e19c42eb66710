/*
 * Carries a trend or soak run from borrowing the line to giving it back. start() borrows the line
 * and asks for the module's ID, onIdentified() opens the record and begins polling, and onPolled()
 * hands each row to the judge, the record, the statistics and the plots. A run ends in end(), for
 * a judged soak by way of finishSoak(), which writes the verdict first. end() raises m_generation,
 * so an ID that arrives afterwards is ignored.
 */
#include "trend/TrendRun.h"

#include "device/Line.h"
#include "record/PollCsv.h"
#include "toolkit/LineLender.h"
#include "toolkit/ReadingParams.h"
#include "toolkit/SettledGiveBack.h"
#include "trend/TrendPoller.h"

#include <QDir>
#include <QJsonDocument>
#include <QPointer>

namespace {

QString intervalText(std::chrono::milliseconds interval)
{
    // 2000 ms is written as 2s, while 1500 ms stays 1500ms, so no fraction is lost.
    if (interval.count() % 1000 == 0)
        return QStringLiteral("%1s").arg(interval.count() / 1000);
    return QStringLiteral("%1ms").arg(interval.count());
}

} // namespace

TrendRun::TrendRun(Clock& clock, LineLender& lender, QObject* parent)
    : QObject(parent), m_clock(clock), m_lender(lender)
{
}

TrendRun::~TrendRun()
{
    // A soak run cut off while polling still gets its verdict, because stop() leads through
    // finishSoak().
    if (active())
        stop();
    release();
}

void TrendRun::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
}

QString TrendRun::defaultPath(const QString& folder, QDate date, std::optional<quint16> moduleId)
{
    const QString dir = folder.isEmpty() ? PollCsv::defaultFolder() : folder;
    return QDir(dir).filePath(PollCsv::defaultFileName(date, moduleId));
}

bool TrendRun::lineLost() const
{
    return m_poller && m_poller->lineLost();
}

void TrendRun::start(const TrendRunSetup& setup)
{
    if (active())
        return;
    release();
    // The poller of the last run is kept until here: its engine was needed to settle the line, and
    // the run may have ended inside one of the poller's own signals, where deleting it would
    // destroy the sender.
    m_poller.reset();
    m_setup = setup;
    m_lastElapsed = std::chrono::milliseconds(0);
    m_recordPath.clear();
    m_moduleId.reset();
    // The setup is checked before the line is borrowed, so these refusals have nothing to give
    // back.
    if (m_setup.columns.empty()) {
        emit refused(tr("请至少选择一个读数"));
        return;
    }
    if (m_setup.soak) {
        if (const std::optional<QString> why = m_setup.soak->unusableWith(m_setup.columns)) {
            emit refused(*why);
            return;
        }
    }
    QString why;
    m_line = m_lender.borrow(&why);
    if (!m_line) {
        emit refused(why);
        return;
    }
    m_poller = std::make_unique<TrendPoller>(m_clock, *m_line, m_lender.settings().station);
    m_poller->setReconnect([this] { return m_lender.reconnect(); });
    // The poller takes its start from m_started, so the row times, the record's header and the end
    // time in stop() share one origin.
    m_poller->setNow([this] { return m_started; });
    connect(m_poller.get(), &TrendPoller::polled, this, &TrendRun::onPolled);
    connect(m_poller.get(), &TrendPoller::lineLostChanged, this, &TrendRun::lineLostChanged);
    m_state = State::Starting;
    // The record is named after the module, so its ID comes first.
    const quint64 generation = ++m_generation;
    QPointer<TrendRun> self(this);
    m_poller->identify([self, generation](std::optional<quint16> id) {
        if (self && generation == self->m_generation)
            self->onIdentified(id);
    });
}

void TrendRun::onIdentified(std::optional<quint16> id)
{
    // A module that does not answer leaves this empty and the run goes on.
    m_moduleId = id;
    m_started = m_now();
    QString why;
    if (m_setup.record && !openRecord(&why)) {
        // end() comes first, so whoever hears refused() finds the run over and the line released.
        end();
        emit refused(why);
        return;
    }
    m_stats = std::make_unique<RunStatistics>(m_setup.columns);
    m_judge.reset();
    if (m_setup.soak)
        m_judge = std::make_unique<SoakJudge>(*m_setup.soak, m_setup.columns);
    m_plots.assign(m_setup.columns.size(), PlotDecimator(kPlotBuckets));

    // The state is set before the signal so that a listener can already stop the run; the check
    // after it then keeps the poller from starting.
    m_state = State::Polling;
    emit pollingStarted(m_recordPath);
    if (m_state == State::Polling)
        m_poller->start(paramsFor(m_setup.columns), m_setup.interval);
}

bool TrendRun::openRecord(QString* why)
{
    const PortSettings line = m_lender.settings();
    PollCsvHeader header;
    header.tool = QStringLiteral("kt70tool");
    header.moduleId = m_moduleId;
    header.port = line.port;
    header.baud = quint32(line.baud);
    header.framing = framingText();
    header.station = line.station;
    header.started = m_started;
    header.columns = m_setup.columns;
    header.extra.append({QStringLiteral("interval"), intervalText(m_setup.interval)});
    if (m_setup.soak)
        header.extra.append(
            {QStringLiteral("criteria"),
             QString::fromUtf8(QJsonDocument(m_setup.soak->toJson()).toJson(QJsonDocument::Compact))});
    const QString path =
        m_setup.path.isEmpty() ? defaultPath(m_setup.folder, m_started.date(), m_moduleId) : m_setup.path;
    // Only the default path has its folder created; a path given in the setup is used as it
    // stands.
    if (m_setup.path.isEmpty())
        QDir().mkpath(QFileInfo(path).absolutePath());
    if (m_writer.open(path, header) != PollCsvError::None) {
        *why = m_writer.errorText();
        return false;
    }
    m_recordPath = path;
    return true;
}

QString TrendRun::framingText() const
{
    const PortSettings line = m_lender.settings();
    return ::framingText(line.parity, line.stopBits == PortSettings::StopBits::Two ? 2 : 1);
}

void TrendRun::onPolled(const PollRow& row)
{
    m_lastElapsed = row.elapsed;
    // A soak run's rows after its duration are not part of it.
    if (m_judge && !m_judge->add(row)) {
        finishSoak();
        return;
    }
    // A failed write ends the record but not the run: judging, statistics and plots go on. With
    // the writer closed, finishSoak() then writes neither verdict nor summary.
    if (m_writer.isOpen() && m_writer.write(row) != PollCsvError::None) {
        emit recordFailed(m_writer.errorText());
        m_writer.close();
    }
    m_stats->add(row);
    for (std::size_t i = 0; i < m_plots.size(); ++i)
        m_plots[i].add(row.elapsed, row.values[i]);
    emit polled(row);
    // Asked last, so the row that completes the run is recorded, plotted and shown before the
    // verdict.
    if (m_judge && m_judge->finished())
        finishSoak();
}

PortSettings TrendRun::lineSettings() const
{
    return m_lender.settings();
}

void TrendRun::stop()
{
    if (m_state == State::Starting) {
        end();
        return;
    }
    if (m_state != State::Polling)
        return;
    if (m_judge && !m_judge->finished()) {
        // The run ends at its last poll, not at the moment of the call: stopped at 59.8 s after a
        // poll at 59 s, it counts as 59 s long.
        m_judge->stop(m_started.addMSecs(m_lastElapsed.count()), m_lastElapsed);
        finishSoak();
        return;
    }
    end();
}

void TrendRun::finishSoak()
{
    // A listener of polled() may already have stopped the run when onPolled() gets here; the
    // second call then does nothing.
    if (m_state != State::Polling)
        return;
    // Polling stops before the verdict is written, so no row can follow it in the record.
    m_poller->stop();
    if (m_writer.isOpen()) {
        if (m_writer.writeVerdict(m_judge->verdictLines()) != PollCsvError::None)
            emit recordFailed(m_writer.errorText());
        QString why;
        if (!m_judge->writeSummary(SoakJudge::summaryPathFor(m_recordPath), &why))
            emit recordFailed(why);
    }
    // Sent while the state is still Polling, with the verdict settled and the files written or
    // their errors reported; ended() follows.
    emit judged();
    end();
}

void TrendRun::end()
{
    ++m_generation;
    if (m_poller)
        m_poller->stop();
    m_writer.close();
    release();
    m_state = State::Ended;
    emit ended();
}

// The engine may still hold a request on the line: it goes before the line is given back, and a reply
// it still owes has the settle time to come before the main window asks again.
void TrendRun::release()
{
    if (m_poller)
        m_poller->stop();
    if (!m_line)
        return;
    // Cleared before the line is handed back, so a further release() returns early and each borrow
    // is given back once.
    m_line = nullptr;
    if (m_poller)
        giveBackWhenSettled(m_poller->engine(), m_lender);
    else
        m_lender.giveBack();
}
