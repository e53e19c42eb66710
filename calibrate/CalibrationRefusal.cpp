#include "calibrate/CalibrationRefusal.h"

#include <QCoreApplication>

QString describe(CalibrationRefusal refusal)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CalibrationRefusal", text); };
    switch (refusal) {
    case CalibrationRefusal::None:
        return QString();
    case CalibrationRefusal::NotEnoughPoints:
        return tr("two captured points are needed");
    case CalibrationRefusal::PointsTooClose:
        return tr("the two reference temperatures are less than 10 K apart");
    case CalibrationRefusal::ResistanceSaturated:
        return tr("the resistance is saturated (65535 ohms): sensor open or out of range");
    case CalibrationRefusal::ResistanceZero:
        return tr("the resistance is 0 ohms: sensor shorted");
    case CalibrationRefusal::SensorFault:
        return tr("the module reports a sensor fault");
    case CalibrationRefusal::NotStable:
        return tr("the reading did not become stable within the time limit");
    case CalibrationRefusal::BOutsideRegister:
        return tr("the computed B value does not fit the module's B register (1..65535)");
    case CalibrationRefusal::BOutsideDocumented:
        return tr("the computed B value lies outside the range the module supports");
    case CalibrationRefusal::OffsetOutOfRange:
        return tr("the offset needed lies outside -12.8..12.7 degrees");
    case CalibrationRefusal::ModuleChanged:
        return tr("the points come from modules with different IDs");
    }
    return QString();
}
