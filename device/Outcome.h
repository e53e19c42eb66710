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
        UnsupportedRate,  // the device refuses the rate or framing
        OpenFailed,       // any other failure to open
        // One request
        NotOpen,      // no line open
        WriteFailed,  // the request could not be written
        PortLost,     // the device went away (unplugged, far side closed)
        NoReply,      // nothing usable came back within the timeout
        CheckFailed,  // a reply of the right shape whose check sequence is wrong
        EchoMismatch, // a valid frame that does not answer this request (see echo)
        Exception,    // the module answered with an exception (see exceptionCode)
        Cancelled,    // dropped from the queue before it was sent (line closed)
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

    Kind kind = Kind::Ok;
    Echo echo = Echo::None;
    quint8 exceptionCode = 0;
    int skippedBytes = 0; // bytes passed over before the reply (noise, late frames of earlier requests)
    int attempts = 0;     // sends made for the request, retries included
    std::chrono::milliseconds roundTrip{0}; // from the last send to the reply
    std::optional<Param> param;             // the parameter concerned, for typed operations
    QString name;                           // the unknown name, or the text BadValue refused
    double value = 0;                       // the refused or written value
    double readBack = 0;                    // for ReadBackDiffers
    double min = 0;                         // for BadValue: the documented range
    double max = 0;

    bool ok() const { return kind == Kind::Ok; }
    // The line itself failed (gone, not open, or the request could not be written): nothing more can
    // be asked until it is opened again.
    bool lineGone() const
    {
        return kind == Kind::PortLost || kind == Kind::NotOpen || kind == Kind::WriteFailed;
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
