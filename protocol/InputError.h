#pragma once

#include <QLocale>
#include <QString>

// The kinds of number a box must hold before its request goes out.
enum class ValueKind {
    StationAddress,    // whole number 0..255, the station the request addresses
    NewStationAddress, // whole number 0..65535, the address written to the module
    OffsetTenths,      // decimal number; ten times it, rounded, must fit a signed 16-bit word
    BValue,            // decimal number; rounded, it must fit 16 bits, signed or unsigned
};

// A box whose text cannot become the value its request needs.
struct InputError {
    enum class Kind {
        NotANumber, // blank, letters, two signs or separators ...
        NotWhole,   // a fraction where a whole number is needed
        OutOfRange, // a number that does not fit
    };
    QString field; // object name of the box
    ValueKind value = ValueKind::StationAddress;
    Kind kind = Kind::NotANumber;
};

// The message box text: names the box and the values it accepts, e.g. "站地址必须是 0 到 255 之间的整数".
// Decimal limits are written with the locale's separator.
QString describe(const InputError& error, const QLocale& locale);

// A typed value that is sent, but not quite as typed: rounded, or outside what the module accepts.
struct ValueNote {
    enum class Kind { Rounded, OutsideDocumentedRange };
    QString field;
    ValueKind value = ValueKind::OffsetTenths;
    Kind kind = Kind::Rounded;
    QString typed;   // the box's text
    qint32 sent = 0; // the converted value that goes out
};

// The monitor line of a note, naming the box, what was typed and what is sent.
QString describe(const ValueNote& note, const QLocale& locale);
