#include "protocol/InputError.h"

#include "protocol/Conversions.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// How the message names each box that takes a typed number.
QString label(const QString& field)
{
    static const QHash<QString, const char*> labels = {
        {QStringLiteral("Slaveaddr"), QT_TRANSLATE_NOOP("InputError", "站地址")},
        {QStringLiteral("fhGPRSaddr"), QT_TRANSLATE_NOOP("InputError", "新站地址")},
        {QStringLiteral("just1"), QT_TRANSLATE_NOOP("InputError", "CH1偏移值")},
        {QStringLiteral("just2"), QT_TRANSLATE_NOOP("InputError", "CH2偏移值")},
        {QStringLiteral("Array_type_CH1"), QT_TRANSLATE_NOOP("InputError", "CH1传感器B值")},
        {QStringLiteral("Array_type_CH2"), QT_TRANSLATE_NOOP("InputError", "CH2传感器B值")},
    };
    const char* source = labels.value(field);
    return source ? QCoreApplication::translate("InputError", source) : field;
}

} // namespace

QString describe(const InputError& error, const QLocale& locale)
{
    // One sentence for every kind: the range is what the technician needs, whatever was wrong.
    const ValueLimits limits = limitsOf(error.value);
    const QString noun = limits.whole ? QCoreApplication::translate("InputError", "整数")
                                      : QCoreApplication::translate("InputError", "数");
    return QCoreApplication::translate("InputError", "%1必须是 %2 到 %3 之间的%4")
        .arg(label(error.field), scaledText(limits.min, limits.decimals, locale),
             scaledText(limits.max, limits.decimals, locale), noun);
}

QString describe(const ValueNote& note, const QLocale& locale)
{
    const ValueLimits limits = limitsOf(note.value);
    const QString sent = scaledText(note.sent, limits.decimals, locale);
    if (note.kind == ValueNote::Kind::Rounded)
        return QCoreApplication::translate("InputError", "注意: %1 %2 取整后按 %3 发送")
            .arg(label(note.field), note.typed.trimmed(), sent);
    const ValueLimits range = documentedRangeOf(note.value).value_or(limits);
    return QCoreApplication::translate("InputError",
                                       "警告: %1 %2 超出模块的设置范围 (%3~%4), 模块可能拒绝; 仍按 %5 发送")
        .arg(label(note.field), note.typed.trimmed(), scaledText(range.min, range.decimals, locale),
             scaledText(range.max, range.decimals, locale), sent);
}
