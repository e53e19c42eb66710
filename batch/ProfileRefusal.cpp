/*
 * Turns a typed refusal into one sentence in the voice asked for. describe() picks a source text
 * by kind, has it put into that voice and then fills in the names and values; faults of the JSON
 * itself go on to describeFault(), and a refused plan's outcome goes to the function the caller
 * passes in. englishText() is the same path with the English voice fixed, so the printed line and
 * a window's text come from one table of cases.
 */
#include "batch/ProfileRefusal.h"

#include <QCoreApplication>

#include <array>

namespace {

// The context here must match the one in the QT_TRANSLATE_NOOP marks below, as a text is looked up
// by context and source together.
QString say(Speech::Voice voice, const char* source)
{
    return Speech::say(voice, "ProfileRefusal", source);
}

// Why a file would not open is one of Qt's own "QIODevice" texts, in English: the record keeps it, a
// window says it through Qt's catalogue.
QString systemReason(const QString& reason, Speech::Voice voice)
{
    if (voice == Speech::Voice::English)
        return reason;
    // Qt's catalogue is keyed by the English text, so the stored reason is itself the key. A
    // reason the catalogue does not know comes back unchanged.
    return QCoreApplication::translate("QIODevice", reason.toLatin1().constData());
}

// Pairs a parser error with its source text. The text is only marked for translation here and is
// looked up when it is said, so one table serves both voices.
struct JsonWords {
    QJsonParseError::ParseError error;
    const char* words;
};

// Qt words a JSON fault in the language of the catalogue it has loaded, which may be the window's
// Chinese while a record is being written in English; the batch says it in its own words.
constexpr std::array kJsonWords{
    JsonWords{QJsonParseError::UnterminatedObject, QT_TRANSLATE_NOOP("ProfileRefusal", "对象未结束")},
    JsonWords{QJsonParseError::MissingNameSeparator, QT_TRANSLATE_NOOP("ProfileRefusal", "键后缺少冒号")},
    JsonWords{QJsonParseError::UnterminatedArray, QT_TRANSLATE_NOOP("ProfileRefusal", "数组未结束")},
    JsonWords{QJsonParseError::MissingValueSeparator, QT_TRANSLATE_NOOP("ProfileRefusal", "值后缺少逗号")},
    JsonWords{QJsonParseError::IllegalValue, QT_TRANSLATE_NOOP("ProfileRefusal", "非法的值")},
    JsonWords{QJsonParseError::TerminationByNumber, QT_TRANSLATE_NOOP("ProfileRefusal", "文件在数字中结束")},
    JsonWords{QJsonParseError::IllegalNumber, QT_TRANSLATE_NOOP("ProfileRefusal", "非法的数字")},
    JsonWords{QJsonParseError::IllegalEscapeSequence, QT_TRANSLATE_NOOP("ProfileRefusal", "非法的转义序列")},
    JsonWords{QJsonParseError::IllegalUTF8String, QT_TRANSLATE_NOOP("ProfileRefusal", "非法的 UTF-8 字符串")},
    JsonWords{QJsonParseError::UnterminatedString, QT_TRANSLATE_NOOP("ProfileRefusal", "字符串未结束")},
    JsonWords{QJsonParseError::MissingObject, QT_TRANSLATE_NOOP("ProfileRefusal", "逗号后缺少对象")},
    JsonWords{QJsonParseError::DeepNesting, QT_TRANSLATE_NOOP("ProfileRefusal", "嵌套太深")},
    JsonWords{QJsonParseError::DocumentTooLarge, QT_TRANSLATE_NOOP("ProfileRefusal", "文件太大")},
    JsonWords{QJsonParseError::GarbageAtEnd, QT_TRANSLATE_NOOP("ProfileRefusal", "文件末尾有多余内容")},
};

// Searches the table by error code and not by Qt's message, whose language depends on the loaded
// catalogue.
QString jsonWords(const QJsonParseError& json, Speech::Voice voice)
{
    for (const JsonWords& w : kJsonWords) {
        if (w.error == json.error)
            return say(voice, w.words);
    }
    return json.errorString(); // a fault added to Qt after this table
}

QString describeFault(const ProfileFault& f, Speech::Voice voice)
{
    using K = ProfileFault::Kind;
    // There is no default case, so a compiler can warn when a new kind has no words yet; the
    // return after the switch covers a value outside the enum.
    switch (f.kind) {
    case K::None:
        return QString();
    case K::NotJson:
        // The words fill %1 and the offset fills %2. Both come from the same parse error, so the
        // position belongs to the fault named.
        return say(voice, QT_TRANSLATE_NOOP("ProfileRefusal", "不是 JSON: %1 (偏移 %2)"))
            .arg(jsonWords(f.json, voice))
            .arg(f.json.offset);
    case K::GivenTwice:
        return say(voice, QT_TRANSLATE_NOOP("ProfileRefusal", "\"%1\" 出现了两次")).arg(f.key);
    case K::ToolNotText:
        return say(voice, QT_TRANSLATE_NOOP("ProfileRefusal", "\"tool\" 不是文本"));
    case K::IdNotModuleId:
        return say(voice, QT_TRANSLATE_NOOP("ProfileRefusal", "\"id\" 不是 0 .. 65535 的模块 ID"));
    case K::NoParameters:
        return say(voice, QT_TRANSLATE_NOOP("ProfileRefusal", "配置文件中没有 \"parameters\" 对象"));
    case K::NotNumberNorWord:
        return say(voice, QT_TRANSLATE_NOOP("ProfileRefusal", "配置文件中的 %1 既不是数字也不是单词"))
            .arg(f.key);
    }
    return QString();
}

} // namespace

// Fills only the fields that most kinds share. The limits, inFactory, the outcome, the fault and
// the system's text keep their defaults until the caller sets them.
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
    // The outcome's words come from describe() with a single argument, so a refused parameter
    // reads here as it does wherever that function is used.
    return describe(refusal, Speech::Voice::English, [](const Outcome& o) { return describe(o); });
}

QString describe(const ProfileRefusal& r, Speech::Voice voice,
                 const std::function<QString(const Outcome&)>& outcomeWords)
{
    // Hides the function of the same name and fixes the voice, so no case below can speak in
    // another one by mistake.
    const auto say = [voice](const char* source) { return ::say(voice, source); };
    using K = ProfileRefusal::Kind;
    switch (r.kind) {
    case K::None:
        return QString();
    case K::UnknownKey:
        // The same key can be unknown at the top level or inside "factory"; the flag picks the
        // sentence that tells the user where to look.
        return r.inFactory
                   ? say(QT_TRANSLATE_NOOP("ProfileRefusal", "\"factory\" 中有未知的键 \"%1\"")).arg(r.name)
                   : say(QT_TRANSLATE_NOOP("ProfileRefusal", "未知的键 \"%1\"")).arg(r.name);
    case K::PlanRefused:
        // The caller's function must speak in the same voice, or the sentence would mix two
        // languages. It is called for this kind only and must not be empty then.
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
        // The two texts go in together as %1 and %2, then each number takes the lowest marker
        // left: ch1 with value 500 and limits 0 and 100 ends in the range 0 .. 100.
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
    case K::TooLarge:
        // Passing both texts in one arg() call matters: a file name that itself contains %2 is
        // left as it is, where chained calls would put the size into the name.
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "%1 大于 %2 KiB; 配置文件或判据文件不会这么大"))
            .arg(r.name, r.value);
    case K::CannotRead:
        // Only the system's reason is translated through Qt's own catalogue; the sentence around
        // it comes from this file's context.
        return say(QT_TRANSLATE_NOOP("ProfileRefusal", "无法读取 %1: %2"))
            .arg(r.name, systemReason(r.text, voice));
    case K::ProfileFile:
        return describeFault(r.fault, voice);
    }
    return QString();
}
