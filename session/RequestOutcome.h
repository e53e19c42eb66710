#pragma once

#include "device/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What became of a request: every exchange of the window ends in exactly one of these, and every
// text about it (the monitor line, the status line) is made in RequestOutcome.cpp. Its kinds are the
// window's names for the device core's outcome kinds (core() says which), that vocabulary's exchange
// steps (sent, replaced, late, waiting for the line) included.
struct RequestOutcome {
    enum class Kind {
        Sent,           // the frame went out
        SendFailed,     // the serial library refused or did not finish the write
        Answered,       // a fitting reply was decoded
        WriteConfirmed, // a write's reply equals what was sent
        WriteRefused,   // a write's reply differs from what was sent
        Exception,      // the module answered with an exception
        NoReply,        // nothing came within the reply window
        Cancelled,      // a new request went out while this one still waited
        BadCheck,       // bytes came that fail the frame check
        WrongReply,     // a checked frame that does not answer this request
        LateReply,      // a checked or unchecked frame that came after its window had closed
        WaitingForLine, // held until the line settles after a missed reply, then sent
    };
    enum class Direction { Sent, Received, None };

    Kind kind = Kind::Sent;
    QByteArray frame;      // the bytes sent (Sent, SendFailed) or received
    QString label;         // the request in the technician's words, e.g. "读取CH1"
    qint32 pendingCmd = 0; // the decoding the request awaited
    int station = 0;
    int baud = 0;         // bit/s of the line when the request went out
    qint64 elapsedMs = 0; // from sending to the frame's end (answers)
    // How long before this outcome was reported its frame had come in whole: the window parses a reply
    // a while after it arrived, and the traffic log keeps the arrival.
    qint64 receivedAgoMs = 0;
    QString detail; // why it failed: the library's status, the mismatch, the exception's words
    // What detail was made from, so that it can be said again in another language.
    int sendStatus = 0; // SendFailed: the library's status (or the bytes written)
    enum class Refusal { None, EchoDiffers, AddressCountDiffer };
    Refusal refusal = Refusal::None;          // WriteRefused: which check the reply failed
    Outcome::Echo echo = Outcome::Echo::None; // WrongReply, WriteRefused: the field that disagreed
    QStringList lines; // the logged lines of a received frame ("接收: ", the exception)
    bool isWrite = false;
    int exceptionCode = -1;
    // A confirmed write of a line setting: the module answers at the new setting from now on.
    enum class Setting { None, StationAddress, Baud };
    Setting setting = Setting::None;
    qint32 settingValue = 0;      // the new address, or the new rate in bit/s (0: a position without one)
    bool addressFilledIn = false; // the new address was put into the window's address box

    Direction direction() const;
    // Whether the request got a reply it could trust (decoded or confirmed).
    bool valid() const { return kind == Kind::Answered || kind == Kind::WriteConfirmed; }
    // The same outcome in the device core's vocabulary.
    Outcome core() const;
};

// The monitor text, lines joined by CR LF as the monitor takes them.
QString describe(const RequestOutcome& outcome);
// One short sentence for the status line.
QString statusText(const RequestOutcome& outcome);
// What a field's tool tip says about a request that got no valid reply.
QString fieldNote(const RequestOutcome& outcome);
// "读取CH1 (地址 1, 9600)".
QString requestText(const RequestOutcome& outcome);

// The detail of an outcome said from what it holds (an exception's code, a failed send's status, a
// refused write's check), in the current language; the detail as it stands for other outcomes.
QString detailText(const RequestOutcome& outcome);
// Why a write's reply was refused, in words ("回显与请求不同" ...); empty for None.
QString describeRefusal(RequestOutcome::Refusal refusal);
