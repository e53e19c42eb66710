#pragma once

#include "device/Reading.h"

#include <QObject>
#include <QPair>
#include <QVector>

#include <functional>
#include <memory>

class TransactionEngine;

// Typed operations on one module through a transaction engine. Values are checked against the register map
// before anything is sent; reads of adjacent registers go out as one request.
class DeviceClient : public QObject {
    Q_OBJECT
public:
    using ReadCallback = std::function<void(const ReadResult&)>;
    using WriteCallback = std::function<void(const WriteResult&)>;
    using WriteManyCallback = std::function<void(const WriteManyResult&)>;

    DeviceClient(TransactionEngine& engine, quint8 station, QObject* parent = nullptr);

    quint8 station() const { return m_station; }
    void setStation(quint8 station) { m_station = station; }

    void read(const QVector<Param>& params, ReadCallback done);
    void readAll(ReadCallback done);
    // The hardware ID: a cheap question that only a module answers, for detection and scans.
    void identify(ReadCallback done);
    // One parameter with function 06. The client stays at its station, also after a new address.
    void write(Param param, double value, WriteCallback done);
    // Write, then read the parameter back; ReadBackDiffers when the module holds another value. A new
    // station address is read back at that address (and the client moves to it); the line settings
    // (baud, parity, stop) are not read back, since the module has left the line's settings.
    void writeAndVerify(Param param, double value, WriteCallback done);
    // All values are checked first and nothing is written unless every one passes; adjacent registers go
    // out together with function 16.
    void writeMany(const QVector<QPair<Param, double>>& values, WriteManyCallback done);

    // The same, waiting in a local event loop (for kt70ctl on Qt's clock).
    ReadResult readBlocking(const QVector<Param>& params);
    ReadResult identifyBlocking();
    WriteResult writeBlocking(Param param, double value, bool verify);
    WriteManyResult writeManyBlocking(const QVector<QPair<Param, double>>& values);

private:
    struct ReadJob;
    struct WriteJob;
    void readRun(std::shared_ptr<ReadJob> job);
    void writeStep(std::shared_ptr<WriteJob> job);
    void writeEncoded(Param param, quint16 raw, WriteCallback done);
    void readBack(WriteResult written, WriteCallback done);

    TransactionEngine& m_engine;
    quint8 m_station;
};
