#pragma once

#include <QByteArray>
#include <QString>

// Bytes as upper-case two-digit hexadecimal joined by single blanks, "01 03 00 28 00 01 C4 0B"; empty
// text for no bytes. The monitor, the traffic log and its reader all show frames in this one form.
QString hexBytes(const QByteArray& bytes);
