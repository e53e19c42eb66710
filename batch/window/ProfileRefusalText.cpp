#include "batch/window/ProfileRefusalText.h"

#include "batch/window/UnitFailureText.h"

QString ProfileRefusalText::of(const ProfileRefusal& r)
{
    using K = ProfileRefusal::Kind;
    switch (r.kind) {
    case K::None:
        return QString();
    case K::Other:
        return r.text;
    case K::UnknownKey:
        return r.inFactory ? tr("\"factory\" 中有未知的键 \"%1\"").arg(r.name)
                           : tr("未知的键 \"%1\"").arg(r.name);
    case K::PlanRefused:
        return tr("参数: %1").arg(UnitFailureText::ofOutcome(r.outcome));
    case K::FactoryBaud:
        return tr("出厂波特率 %1 不是电脑串口可用的速率").arg(r.value);
    case K::FactoryNotObject:
        return tr("\"factory\" 不是对象");
    case K::FactoryAddress:
        return tr("出厂地址 %1 不在 1 .. 247 之内").arg(r.value);
    case K::FactoryParity:
        return tr("出厂校验 \"%1\" 不是 none, odd 或 even").arg(r.value);
    case K::FactoryStop:
        return tr("出厂停止位 \"%1\" 不是 1 或 2").arg(r.value);
    case K::FactoryDetect:
        return tr("出厂 detect 不是 true 或 false");
    case K::ApplyMode:
        return tr("line-settings-apply \"%1\" 不是 at-once 或 after-restart").arg(r.value);
    case K::NotCheckable:
        return tr("检查 \"%1\": 只能检查 ch1, ch2 和 module-temp").arg(r.name);
    case K::CheckShape:
        return tr("检查 \"%1\" 须恰好有数字 \"reference\" 和数字 \"band\"").arg(r.name);
    case K::CheckReference:
        return tr("检查 \"%1\": 参考值 %2 不在 %3 .. %4 之内").arg(r.name, r.value).arg(r.min).arg(r.max);
    case K::CheckBand:
        return tr("检查 \"%1\": 允差 %2 不大于 0").arg(r.name, r.value);
    case K::ChecksNotObject:
        return tr("\"check\" 不是对象");
    case K::NameNotText:
        return tr("\"name\" 不是文本");
    case K::CannotRead:
        return tr("无法读取 %1: %2").arg(r.name, r.text);
    }
    return QString();
}
