/*
 * Turns reads and writes of parameters into request frames for one station, and the engine's
 * results back into parameter terms. Longer operations live in a shared job that the pending
 * callback keeps alive; the next request is submitted only from the result of the one before, so
 * order holds and the first failure ends the job. The blocking calls run these same callback
 * methods under a local event loop. All requests use m_station, which a verified address write
 * changes.
 */
#include "device/DeviceClient.h"

#include "device/TransactionEngine.h"

#include <QEventLoop>

namespace {

using K = Outcome::Kind;

constexpr int kMaxReadCount = 125;  // registers per read request
constexpr int kMaxWriteCount = 123; // registers per write request

// The outcome of a request, naming the parameter it was for.
Outcome about(Outcome o, Param param)
{
    o.param = param;
    return o;
}

template <typename Result, typename Start> Result waitFor(Start start)
{
    std::optional<Result> result;
    QEventLoop loop;
    start([&](const Result& r) {
        result = r;
        loop.quit();
    });
    // The callback may already have run inside start(), for instance when encode refuses a value.
    // quit() has no effect on a loop that is not yet running, so exec() would then wait for a
    // result that has already come.
    if (!result)
        loop.exec();
    return *result;
}

QVector<Param> allParamList()
{
    QVector<Param> params;
    for (const ParamInfo& p : allParams())
        params.append(p.param);
    return params;
}

} // namespace

// next is the index of the first word not yet sent; result grows by one entry per word sent.
struct DeviceClient::WriteJob {
    QVector<QPair<Param, quint16>> words;
    int next = 0;
    WriteManyResult result;
    WriteManyCallback done;
};

struct DeviceClient::ReadJob {
    QVector<RegisterRun> runs;
    int next = 0;
    ReadResult result;
    ReadCallback done;
};

DeviceClient::DeviceClient(TransactionEngine& engine, quint8 station, QObject* parent)
    : QObject(parent), m_engine(engine), m_station(station)
{
}

void DeviceClient::read(const QVector<Param>& params, ReadCallback done)
{
    auto job = std::make_shared<ReadJob>();
    // Neighbouring registers share one request, up to the limit, so a read costs one request per
    // run and not one per parameter.
    job->runs = contiguousRuns(params, kMaxReadCount);
    job->done = std::move(done);
    readRun(job);
}

void DeviceClient::readAll(ReadCallback done)
{
    read(allParamList(), std::move(done));
}

void DeviceClient::identify(ReadCallback done)
{
    read({Param::Id}, std::move(done));
}

void DeviceClient::readRun(std::shared_ptr<ReadJob> job)
{
    if (job->next >= job->runs.size())
        return job->done(job->result);
    const RegisterRun run = job->runs[job->next++];
    const Frame request = Frame::readHolding(m_station, run.first, quint16(run.count()));
    m_engine.submit(request, [this, job, run](const TransactionResult& r) {
        if (!r.outcome.ok()) {
            // The failure is named after the first parameter of the run that failed; readings from
            // earlier runs stay in the result.
            job->result.outcome = about(r.outcome, run.params.first());
            return job->done(job->result);
        }
        const QVector<quint16> words = r.reply.registers();
        for (int i = 0; i < run.count(); ++i)
            job->result.readings.append(Reading::of(run.params[i], words[i]));
        job->result.outcome = r.outcome;
        // A success covers the whole run, so no single parameter is named.
        job->result.outcome.param.reset();
        readRun(job);
    });
}

void DeviceClient::write(Param param, double value, WriteCallback done)
{
    const Encoded e = encode(param, value);
    if (!e.ok()) {
        WriteResult refused;
        refused.outcome = *e.error;
        refused.param = param;
        refused.value = value;
        // Refused before anything is sent: done runs inside this call, before write() returns.
        return done(refused);
    }
    writeEncoded(param, e.raw, std::move(done));
}

void DeviceClient::writeEncoded(Param param, quint16 raw, WriteCallback done)
{
    const Frame request = Frame::writeSingle(m_station, info(param).reg, raw);
    m_engine.submit(request, [param, raw, done = std::move(done)](const TransactionResult& r) {
        WriteResult w;
        w.outcome = about(r.outcome, param);
        w.param = param;
        w.raw = raw;
        // Computed from the encoded word, not copied from the caller's number, so the result
        // states what was actually sent.
        w.value = valueOf(param, raw);
        done(w);
    });
}

void DeviceClient::writeAndVerify(Param param, double value, WriteCallback done)
{
    write(param, value, [this, done = std::move(done)](const WriteResult& w) {
        // A parameter that changes the line settings is reported without a read-back, and readBack
        // stays empty. Address is the exception, because readBack can follow it by changing the
        // station.
        if (!w.outcome.ok() || (info(w.param).changesLine && w.param != Param::Address))
            return done(w);
        readBack(w, done);
    });
}

// A new station address answers at itself from now on.
void DeviceClient::readBack(WriteResult written, WriteCallback done)
{
    const quint8 before = m_station;
    // When station 1 is given address 7, the read goes to 7. If it fails, m_station returns to 1;
    // if it succeeds, later requests keep using 7.
    if (written.param == Param::Address)
        m_station = quint8(written.raw);
    read({written.param}, [this, before, written, done = std::move(done)](const ReadResult& r) mutable {
        if (!r.outcome.ok()) {
            if (written.param == Param::Address)
                m_station = before;
            // The write was accepted, but the result takes the outcome of the failed read, since
            // the value could not be confirmed.
            written.outcome = about(r.outcome, written.param);
            return done(written);
        }
        written.readBack = r.readings.first();
        // The raw words are compared, not the doubles, so rounding in the conversion cannot cause
        // a difference.
        if (written.readBack->raw != written.raw) {
            written.outcome = about(Outcome::of(K::ReadBackDiffers), written.param);
            written.outcome.value = written.value;
            written.outcome.readBack = written.readBack->value;
        }
        done(written);
    });
}

void DeviceClient::writeMany(const QVector<QPair<Param, double>>& values, WriteManyCallback done)
{
    // Checked in full before the first request: a bad value leaves the module untouched.
    QVector<QPair<Param, quint16>> words;
    for (const auto& [param, value] : values) {
        const Encoded e = encode(param, value);
        if (!e.ok())
            return done(WriteManyResult{*e.error, {}});
        // Words are kept in the caller's order, which decides both the order of writing and which
        // of them can share a request.
        words.append({param, e.raw});
    }
    auto job = std::make_shared<WriteJob>();
    job->words = words;
    job->done = std::move(done);
    writeStep(job);
}

void DeviceClient::writeStep(std::shared_ptr<WriteJob> job)
{
    if (job->next >= job->words.size())
        return job->done(job->result);
    // Adjacent registers, in the order given, go out as one write of several registers.
    const int first = job->next;
    // Registers 4, 5, 6, 9 go out as one write of three from 4 and a single write of 9. Given as
    // 5, 4 they take two requests, because only a step of exactly +1 extends a group; a parameter
    // given twice is likewise sent twice.
    int end = first + 1;
    while (end < job->words.size() && end - first < kMaxWriteCount &&
           info(job->words[end].first).reg == info(job->words[end - 1].first).reg + 1)
        ++end;
    // Moved past the group before the request is submitted, so the writeStep called from its
    // result starts at the next unsent word.
    job->next = end;
    QVector<quint16> regs;
    for (int i = first; i < end; ++i)
        regs.append(job->words[i].second);
    const quint16 reg = info(job->words[first].first).reg;
    const Frame request = regs.size() == 1 ? Frame::writeSingle(m_station, reg, regs.first())
                                           : Frame::writeMultiple(m_station, reg, regs);
    m_engine.submit(request, [this, job, first, end](const TransactionResult& r) {
        // One request has one outcome, so every word of the group gets it. After a failure the
        // words not yet sent have no entry in writes, which shows how far the job came.
        for (int i = first; i < end; ++i) {
            const auto [param, raw] = job->words[i];
            job->result.writes.append(
                WriteResult{about(r.outcome, param), param, raw, valueOf(param, raw), {}});
        }
        if (!r.outcome.ok()) {
            job->result.outcome = about(r.outcome, job->words[first].first);
            return job->done(job->result);
        }
        writeStep(job);
    });
}

ReadResult DeviceClient::readBlocking(const QVector<Param>& params)
{
    // Capturing by reference is sound because the lambda is called only inside waitFor, while
    // params still exists.
    return waitFor<ReadResult>([&](ReadCallback cb) { read(params, std::move(cb)); });
}

ReadResult DeviceClient::identifyBlocking()
{
    return waitFor<ReadResult>([&](ReadCallback cb) { identify(std::move(cb)); });
}

WriteResult DeviceClient::writeBlocking(Param param, double value, bool verify)
{
    // Without verify the result says only how the write request ended, and its readBack stays
    // empty.
    return waitFor<WriteResult>([&](WriteCallback cb) {
        if (verify)
            writeAndVerify(param, value, std::move(cb));
        else
            write(param, value, std::move(cb));
    });
}

WriteManyResult DeviceClient::writeManyBlocking(const QVector<QPair<Param, double>>& values)
{
    return waitFor<WriteManyResult>([&](WriteManyCallback cb) { writeMany(values, std::move(cb)); });
}
