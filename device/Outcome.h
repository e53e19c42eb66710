#pragma once

#include "device/Param.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The one vocabulary of what became of an open, a request or a typed operation. describe() turns it
// into a line of English text; nothing else makes text of it.
struct Outcome {
    enum class Kind {
        Ok,
        // Opening the line
        PortMissing,      // no device behind the name
        PermissionDenied, // the user may not open the device
        PortBusy,         // another program holds it
        NotSerialPort,    // the name is a file, a FIFO or a device that is no terminal (/dev/null)
        UnsupportedRate,  // the device refuses the rate or framing
        OpenFailed,       // any other failure to open
        // Opening a network line (see name: the gateway's HOST:PORT, or the host)
        HostNotFound,      // the gateway's host name does not resolve
        ConnectionRefused, // nothing listens at the gateway's port
        NoGateway,         // no answer to the connection attempt in time
        // One request
        NotOpen,       // no line open
        WriteFailed,   // the request could not be written
        PortLost,      // the device went away (unplugged, far side closed)
        GatewayClosed, // the gateway closed the network connection
        GatewayFrame,  // the gateway's reply was dropped (see gateway)
        NoReply,       // nothing usable came back within the timeout
        CheckFailed,   // a reply of the right shape whose check sequence is wrong
        EchoMismatch,  // a valid frame that does not answer this request (see echo)
        Exception,     // the module answered with an exception (see exceptionCode)
        Cancelled,     // dropped from the queue before it was sent (line closed)
        // Typed operations, refused before anything is sent or found after
        UnknownParameter, // no parameter of that name
        ReadOnly,         // the parameter cannot be written
        BadValue,         // not a value the parameter takes (see value, min, max)
        ReadBackDiffers,  // written, but reading it back gave another value (see value, readBack)
        // Steps of an exchange that are not its end, as a master on the line reports them
        Sent,           // the request went out
        Replaced,       // a newer request went out before this one's reply came
        Late,           // bytes that came while no request waited for them, dropped
        WaitingForLine, // held until the line settles after a missed reply, then sent
    };
    // Which part of a valid frame disagreed with the request.
    enum class Echo { None, Station, Function, Address, Count, Value, Length };
    // Why a Modbus TCP reply was dropped before it could answer the request.
    enum class Gateway {
        None,
        WrongProtocol,     // a protocol id other than 0
        LengthZero,        // a header whose length leaves no room for the unit id
        LengthBeyondFrame, // a length beyond the bytes that came, or beyond the largest frame
        OtherTransaction,  // the transaction id of another request: a late reply
        LengthMismatch,    // a length that does not fit the reply's function
        Incomplete,        // part of a header, and nothing more
    };

    Kind kind = Kind::Ok;
    Echo echo = Echo::None;
    Gateway gateway = Gateway::None;
    quint8 exceptionCode = 0;
    int skippedBytes = 0; // bytes passed over before the reply (noise, late frames of earlier requests)
    int attempts = 0;     // sends made for the request, retries included
    std::chrono::milliseconds roundTrip{0}; // from the last send to the reply
    std::optional<Param> param;             // the parameter concerned, for typed operations
    QString name;        // the unknown name, the text BadValue refused, or the gateway's address
    double value = 0;    // the refused or written value
    double readBack = 0; // for ReadBackDiffers
    double min = 0;      // for BadValue: the documented range
    double max = 0;
    bool tooPrecise = false; // for BadValue: inside the range, with more places than the register holds

    bool ok() const { return kind == Kind::Ok; }
    // The line itself failed (gone, not open, or the request could not be written): nothing more can
    // be asked until it is opened again.
    bool lineGone() const
    {
        return kind == Kind::PortLost || kind == Kind::NotOpen || kind == Kind::WriteFailed ||
               kind == Kind::GatewayClosed;
    }
    // A write answered with its own function and length but another address, value or count: the
    // module refused the write, and the frame is its reply, not another request's.
    static bool refusesWrite(Echo echo)
    {
        return echo == Echo::Address || echo == Echo::Value || echo == Echo::Count;
    }
    static Outcome of(Kind kind)
    {
        Outcome o;
        o.kind = kind;
        return o;
    }
};

// A line of English text, e.g. "exception 02 (illegal data address)", "no reply",
// "offset1: 13 is outside -12.8 .. 12.7".
QString describe(const Outcome& outcome);
