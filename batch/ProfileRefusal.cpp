#include "batch/ProfileRefusal.h"

ProfileRefusal ProfileRefusal::of(Kind kind, QString name, QString value)
{
    ProfileRefusal r;
    r.kind = kind;
    r.name = std::move(name);
    r.value = std::move(value);
    return r;
}

QString englishText(const ProfileRefusal& refusal)
{
    return describe(refusal, Speech::Voice::English, [](const Outcome& o) { return describe(o); });
}

QString describe(const ProfileRefusal& r, Speech::Voice voice,
                 const std::function<QString(const Outcome&)>& outcomeWords)
{
    const auto say = [voice](const char* source) { return Speech::say(voice, "ProfileRefusal", source); };
    using K = ProfileRefusal::Kind;
    switch (r.kind) {
    case K::None:
        return QString();
    case K::Other:
        return r.text;
    case K::UnknownKey:
        return r.inFactory
                   ? say(QT_TRANSLATE_NOOP("ProfileRefusal", "\"factory\" 中有未知的键 \"%1\"")).arg(r.name)
                   : say(QT_TRANSLATE_NOOP("ProfileRefusal", "未知的键 \"%1\"")).arg(r.name);
    case K::PlanRefused:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "参数: %1")).arg(outcomeWords(r.outcome));
    case K::FactoryBaud:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "出厂波特率 %1 不是电脑串口可用的速率")).arg(r.value);
    case K::FactoryNotObject:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "\"factory\" 不是对象"));
    case K::FactoryAddress:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "出厂地址 %1 不在 1 .. 247 之内")).arg(r.value);
    case K::FactoryParity:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "出厂校验 \"%1\" 不是 none, odd 或 even"))
            .arg(r.value);
    case K::FactoryStop:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "出厂停止位 \"%1\" 不是 1 或 2")).arg(r.value);
    case K::FactoryDetect:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "出厂 detect 不是 true 或 false"));
    case K::ApplyMode:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal",
                                     "line-settings-apply \"%1\" 不是 at-once 或 after-restart"))
            .arg(r.value);
    case K::NotCheckable:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "检查 \"%1\": 只能检查 ch1, ch2 和 module-temp"))
            .arg(r.name);
    case K::CheckShape:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal",
                                     "检查 \"%1\" 须恰好有数字 \"reference\" 和数字 \"band\""))
            .arg(r.name);
    case K::CheckReference:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "检查 \"%1\": 参考值 %2 不在 %3 .. %4 之内"))
            .arg(r.name, r.value)
            .arg(r.min)
            .arg(r.max);
    case K::CheckBand:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "检查 \"%1\": 允差 %2 不大于 0")).arg(r.name, r.value);
    case K::ChecksNotObject:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "\"check\" 不是对象"));
    case K::NameNotText:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "\"name\" 不是文本"));
    case K::CannotRead:
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "无法读取 %1: %2")).arg(r.name, r.text);
    }
    return QString();
}
