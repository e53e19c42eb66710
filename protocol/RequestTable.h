#pragma once

#include "device/Frame.h"
#include "protocol/FieldSource.h"
#include "protocol/InputError.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What each button of the parameter panels sends, read from one table.

struct FieldChange { // what a button does to a field before sending
    enum class Kind { SetText, ClearSelection };
    QString field; // object name, e.g. "CH1"
    Kind kind = Kind::SetText;
    QString text; // for SetText: " ", "", "0", "3950"
};

struct Refusal {                 // the input is refused: nothing changes, nothing is sent
    QString message;             // message box text
    bool informationIcon = true; // false for "请先选择" + CR LF (no icon)
};

struct Request {
    QString button;                   // object name, e.g. "Command8"
    QString label;                    // what is asked, in the technician's words, e.g. "读取CH1"
    bool sends = false;               // false for the Reset buttons
    Frame frame;                      // what goes out, check sequence included
    QString frameText;                // request text without CRC, upper-case hex, e.g. "01 03 00 28 00 01"
    std::optional<qint32> pendingCmd; // the PendingCmd the button sets; nullopt: left unchanged
    QVector<FieldChange> changes;     // applied in order before sending
    std::optional<Refusal> refusal;
    QVector<ValueNote> notes;               // typed values sent otherwise than typed, in operand order
    std::optional<quint16> writtenRegister; // for writes: the first register written
    QVector<quint16> words;                 // for writes: the words written
};

// The request of a button with the window's fields as they are now. Typed numbers are read with '.' or
// the given locale's decimal separator; the two-argument form uses the default locale. A button that is
// not in the table gives a request that sends nothing and changes nothing.
Request composeRequest(const QString& button, const FieldSource& fields);
Request composeRequest(const QString& button, const FieldSource& fields, const QLocale& locale);

// Every button of the table, in table order.
QStringList requestButtons();
// The label of a button's request in the current language; empty for a button without one.
QString requestLabel(const QString& button);
