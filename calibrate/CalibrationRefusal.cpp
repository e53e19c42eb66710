/*
 * Maps each refusal to a message for the user through a table that is searched row by row.
 */
#include "calibrate/CalibrationRefusal.h"

#include <QCoreApplication>

namespace {

struct RefusalText {
    CalibrationRefusal refusal;
    const char* text;
};

// The macro only marks the texts for extraction; describe() translates them at each call, so a
// language change takes effect without rebuilding the table. Its context string must match the one
// used there.
constexpr RefusalText kRefusalTexts[] = {
    {CalibrationRefusal::NotEnoughPoints, QT_TRANSLATE_NOOP("CalibrationRefusal", "需要采集两个点")},
    {CalibrationRefusal::PointsTooClose,
     QT_TRANSLATE_NOOP("CalibrationRefusal", "两个参考温度相差不到 10 K")},
    {CalibrationRefusal::ResistanceSaturated,
     QT_TRANSLATE_NOOP("CalibrationRefusal", "电阻已饱和 (65535 Ω): 传感器开路或超出量程")},
    {CalibrationRefusal::ResistanceZero, QT_TRANSLATE_NOOP("CalibrationRefusal", "电阻为 0 Ω: 传感器短路")},
    {CalibrationRefusal::SensorFault, QT_TRANSLATE_NOOP("CalibrationRefusal", "模块报告传感器故障")},
    {CalibrationRefusal::NotStable, QT_TRANSLATE_NOOP("CalibrationRefusal", "读数在时限内未能稳定")},
    {CalibrationRefusal::BOutsideRegister,
     QT_TRANSLATE_NOOP("CalibrationRefusal", "计算出的 B 值超出模块 B 值寄存器的范围 (1..65535)")},
    {CalibrationRefusal::BOutsideDocumented,
     QT_TRANSLATE_NOOP("CalibrationRefusal", "计算出的 B 值超出模块支持的范围")},
    {CalibrationRefusal::OffsetOutOfRange,
     QT_TRANSLATE_NOOP("CalibrationRefusal", "所需的偏移值超出 -12.8..12.7 度")},
    {CalibrationRefusal::ModuleChanged, QT_TRANSLATE_NOOP("CalibrationRefusal", "两个点来自 ID 不同的模块")},
};

} // namespace

// A value without a row yields an empty string, so a new enumerator needs a row here or its
// refusal is shown without a reason.
QString describe(CalibrationRefusal refusal)
{
    for (const RefusalText& row : kRefusalTexts)
        if (row.refusal == refusal)
            return QCoreApplication::translate("CalibrationRefusal", row.text);
    return QString(); // None
}
