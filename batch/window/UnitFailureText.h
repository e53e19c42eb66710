#pragma once

#include "batch/UnitFailure.h"

#include <QCoreApplication>
#include <QString>

// A unit's failure in the window's language, made when it is shown (again after a change of language),
// from the same texts as the record's English (englishText()); a record read from storage has only that.
// The outcome of a request is worded here: the device core says it in English only.
class UnitFailureText {
    Q_DECLARE_TR_FUNCTIONS(UnitFailureText)
public:
    static QString of(const UnitFailure& failure);
    // What became of one request, e.g. "无应答", "ch1: 异常码 02 (非法数据地址)".
    static QString ofOutcome(const Outcome& outcome);
    // "COM1, 9600 8N1, 站号 1".
    static QString ofLine(const PortSettings& line);
};
