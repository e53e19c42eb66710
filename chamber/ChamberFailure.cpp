/*
 * Puts a failure into one sentence, in English or in the words of a given voice. The criterion
 * picks the sentence and decides which of the failure's fields are used.
 */
#include "chamber/ChamberFailure.h"

QString describe(const ChamberFailure& f)
{
    return describe(f, Speech::Voice::English);
}

QString describe(const ChamberFailure& f, Speech::Voice voice)
{
    const auto say = [voice](const char* source) { return Speech::say(voice, "ChamberFailure", source); };
    using C = ChamberFailure::Criterion;
    // Count failures carry no column, so the name is empty for them and their sentences leave it
    // out.
    const QString column = f.column ? f.column->name() : QString();
    switch (f.criterion) {
    case C::StepError:
        // The error keeps its sign, 0.62 giving "+0.62", because the direction matters; the limit
        // is a magnitude shown after ±.
        return say(QT_TRANSLATE_NOOP("ChamberFailure", "第 %1 步 %2 误差 %3 °C, 允许 ±%4 °C"))
            .arg(f.step)
            .arg(column)
            .arg(QString::asprintf("%+.2f", f.found))
            .arg(f.limit, 0, 'f', 2);
    case C::StdDev:
        return say(QT_TRANSLATE_NOOP("ChamberFailure", "第 %1 步 %2 波动 %3 °C, 最多允许 %4 °C"))
            .arg(f.step)
            .arg(column)
            .arg(f.found, 0, 'f', 3)
            .arg(f.limit, 0, 'f', 3);
    case C::Misses:
        // Counts travel in the double fields of the failure and are turned back into whole numbers
        // here.
        return say(QT_TRANSLATE_NOOP("ChamberFailure", "漏读 %1 次, 最多允许 %2 次"))
            .arg(int(f.found))
            .arg(int(f.limit));
    case C::Faults:
        return say(QT_TRANSLATE_NOOP("ChamberFailure", "%1 次读到传感器故障, 最多允许 %2 次"))
            .arg(int(f.found))
            .arg(int(f.limit));
    case C::NoAnswer:
        break;
    }
    return say(QT_TRANSLATE_NOOP("ChamberFailure", "从未应答"));
}
