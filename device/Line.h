#pragma once

#include "device/Outcome.h"
#include "device/PortSettings.h"

#include <QByteArray>
#include <QObject>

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

signals:
    void readyRead();
    void lost();
};
