#pragma once

#include "device/Outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What became of a request: every exchange of the window ends in exactly one of these, and every
// text about it (the monitor line, the status line) is made in RequestOutcome.cpp. Its kind is the device
// core's outcome kind, the exchange steps a master reports (Sent, Replaced, Late, WaitingForLine)
// included; what the window tells apart beyond that is in the data below:
//   Ok             a read's reply decoded (answered()), or a write's reply equal to it (writeConfirmed())
//   EchoMismatch   a write's reply that differs from what was sent (writeRefused(): see refusal), or a
//                  checked frame that does not answer this request (see echo)
//   WriteFailed    the serial library refused or did not finish the write (see sendStatus)
//   CheckFailed    bytes came that fail the frame check
//   Exception      the module answered with an exception (see exceptionCode)
//   NoReply        nothing came within the reply window
//   Replaced       a new request went out while this one still waited
//   Late           a frame that came after its window had closed
//   WaitingForLine held until the line settles after a missed reply, then sent
struct RequestOutcome {
    using Kind = Outcome::Kind;
    enum class Direction { Sent, Received, None };

    Kind kind = Kind::Sent;
    QByteArray frame;      // the bytes sent (Sent, WriteFailed) or received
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
    int sendStatus = 0; // WriteFailed: the library's status (or the bytes written)
    enum class Refusal { None, EchoDiffers, AddressCountDiffer };
    Refusal refusal = Refusal::None;          // a refused write: which check the reply failed
    Outcome::Echo echo = Outcome::Echo::None; // EchoMismatch: the field that disagreed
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
    bool valid() const { return kind == Kind::Ok; }
    bool answered() const { return valid() && !isWrite; }
    bool writeConfirmed() const { return valid() && isWrite; }
    // The module answered the write with its own function but other values: it did not take them.
    bool writeRefused() const { return kind == Kind::EchoMismatch && refusal != Refusal::None; }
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
