#pragma once

#include "device/Outcome.h"
#include "device/PortSettings.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <optional>

// The byte line the transaction engine talks over. readyRead() says bytes are waiting; lost() that the
// device went away, after which writes fail with PortLost until the line is opened again.
class Line : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Ok, PortMissing, PermissionDenied, PortBusy, NotSerialPort, UnsupportedRate or OpenFailed.
    virtual Outcome open(const PortSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Ok, NotOpen, PortLost or WriteFailed.
    virtual Outcome write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    // Drops whatever has arrived and not been read.
    virtual void discardInput() = 0;
    // The settings of the last successful open.
    virtual PortSettings settings() const = 0;

    // Time a reply needs on top of what the line's settings account for: a network line does not know
    // the wire time of the serial side behind its gateway, nor its own transit.
    virtual std::chrono::milliseconds transitAllowance() const { return std::chrono::milliseconds{0}; }
    // What lost() stands for when a request was in flight.
    virtual Outcome lossOutcome() const { return Outcome::of(Outcome::Kind::PortLost); }
    // Why bytes that came since the last discardInput() were dropped before they could answer, when
    // the line itself takes frames apart (a gateway's header); nothing for a plain byte line.
    virtual std::optional<Outcome> replyFault() const { return std::nullopt; }
    // True where each reply carries its request's own mark (Modbus TCP's transaction id): a late reply
    // can never be taken for a later request, so the line need not settle after a miss.
    virtual bool marksReplies() const { return false; }
    // True where each readyRead() hands over one whole frame that the line itself delimited (the
    // window's port object ends a frame by silence and its reply timer): that frame is the reply,
    // whatever it says, and is never searched for one.
    virtual bool deliversWholeFrames() const { return false; }
    // While bytes of a frame are in that the line has not handed over yet: how much longer the frame's
    // end may take. The engine stretches a request's timeout by it, a bounded number of times.
    virtual std::optional<std::chrono::milliseconds> stillReceiving() const { return std::nullopt; }

signals:
    void readyRead();
    void lost();
};
