#include "batch/ProfileRefusal.h"

ProfileRefusal ProfileRefusal::of(Kind kind, QString name, QString value)
{
    ProfileRefusal r;
    r.kind = kind;
    r.name = std::move(name);
    r.value = std::move(value);
    return r;
}

QString englishText(const ProfileRefusal& r)
{
    using K = ProfileRefusal::Kind;
    switch (r.kind) {
    case K::None:
        return QString();
    case K::Other:
        return r.text;
    case K::UnknownKey:
        return QStringLiteral("unknown key \"%1\"%2")
            .arg(r.name, r.inFactory ? QStringLiteral(" in \"factory\"") : QString());
    case K::PlanRefused:
        return QStringLiteral("parameters: %1").arg(describe(r.outcome));
    case K::FactoryBaud:
        return QStringLiteral("factory baud %1 is not a rate the PC port takes").arg(r.value);
    case K::FactoryNotObject:
        return QStringLiteral("\"factory\" is not an object");
    case K::FactoryAddress:
        return QStringLiteral("factory address %1 is outside 1 .. 247").arg(r.value);
    case K::FactoryParity:
        return QStringLiteral("factory parity \"%1\" is not none, odd or even").arg(r.value);
    case K::FactoryStop:
        return QStringLiteral("factory stop bits \"%1\" are not 1 or 2").arg(r.value);
    case K::FactoryDetect:
        return QStringLiteral("factory detect is not true or false");
    case K::ApplyMode:
        return QStringLiteral("line-settings-apply \"%1\" is not at-once or after-restart").arg(r.value);
    case K::NotCheckable:
        return QStringLiteral("check \"%1\": only ch1, ch2 and module-temp can be checked").arg(r.name);
    case K::CheckShape:
        return QStringLiteral("check \"%1\" needs exactly a number \"reference\" and a number \"band\"")
            .arg(r.name);
    case K::CheckReference:
        return QStringLiteral("check \"%1\": reference %2 is outside %3 .. %4")
            .arg(r.name, r.value)
            .arg(r.min)
            .arg(r.max);
    case K::CheckBand:
        return QStringLiteral("check \"%1\": band %2 is not above 0").arg(r.name, r.value);
    case K::ChecksNotObject:
        return QStringLiteral("\"check\" is not an object");
    case K::NameNotText:
        return QStringLiteral("\"name\" is not text");
    case K::CannotRead:
        return QStringLiteral("cannot read %1: %2").arg(r.name, r.text);
    }
    return QString();
}
