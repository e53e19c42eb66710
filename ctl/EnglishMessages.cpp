/*
 * Looks up the English for a message by its context and its source text in a fixed table. Qt calls
 * translate() once the translator is installed; a text that is not in the table gets a null
 * string.
 */
#include "ctl/EnglishMessages.h"

#include <cstring>

namespace {

struct Message {
    const char* context;
    const char* source;
    const char* english;
    const char* englishPlural; // for texts with %n, when n is not 1
};

// A source text has to equal the one in the code that raises the message, byte for byte: after a
// change on one side only, the lookup misses and the Chinese text is shown. Placeholders such as
// %1 must be kept in the English, since they are filled in after the translation.
constexpr Message kMessages[] = {
    {"LogError", "通讯记录文件夹无法写入: %1, 本次不记录通讯",
     "the traffic log folder cannot be written: %1; nothing is logged this run", nullptr},
    {"LogError", "无法写入文件: %1", "cannot write the file %1", nullptr},
    {"LogError", "写入通讯记录失败 (磁盘已满?): %1, 通讯照常进行",
     "writing the traffic log failed (disk full?): %1; the requests go on", nullptr},
    {"LogError", "通讯记录已达到大小上限: %1, 今天不再记录",
     "the traffic log reached its size cap: %1; nothing more is logged to it", nullptr},
    {"LogError", "无法读取文件: %1", "cannot read the file %1", nullptr},
    {"LogError", "无效的选项: %1", "cannot use the option %1", nullptr},
    {"LogShow", "最后一行不完整, 已略去", "the last line is cut short and was left out", nullptr},
    {"LogShow", "%n 行无法读取, 已略去", "%n line could not be read and was left out",
     "%n lines could not be read and were left out"},
    {"LogShow", "不是通讯记录文件: %1", "not a traffic log: %1", nullptr},
    {"CalibrationRefusal", "需要采集两个点", "two captured points are needed", nullptr},
    {"CalibrationRefusal", "两个参考温度相差不到 10 K",
     "the two reference temperatures are less than 10 K apart", nullptr},
    {"CalibrationRefusal", "电阻已饱和 (65535 Ω): 传感器开路或超出量程",
     "the resistance is saturated (65535 ohms): sensor open or out of range", nullptr},
    {"CalibrationRefusal", "电阻为 0 Ω: 传感器短路", "the resistance is 0 ohms: sensor shorted", nullptr},
    {"CalibrationRefusal", "模块报告传感器故障", "the module reports a sensor fault", nullptr},
    {"CalibrationRefusal", "读数在时限内未能稳定", "the reading did not become stable within the time limit",
     nullptr},
    {"CalibrationRefusal", "计算出的 B 值超出模块 B 值寄存器的范围 (1..65535)",
     "the computed B value does not fit the module's B register (1..65535)", nullptr},
    {"CalibrationRefusal", "计算出的 B 值超出模块支持的范围",
     "the computed B value lies outside the range the module supports", nullptr},
    {"CalibrationRefusal", "所需的偏移值超出 -12.8..12.7 度",
     "the offset needed lies outside -12.8..12.7 degrees", nullptr},
    {"CalibrationRefusal", "两个点来自 ID 不同的模块", "the points come from modules with different IDs",
     nullptr},
};

} // namespace

QString EnglishMessages::translate(const char* context, const char* sourceText, const char*, int n) const
{
    if (!context || !sourceText)
        return {};
    for (const Message& m : kMessages) {
        // For a text with a plural, n = 1 takes the singular and any other number, 0 included, the
        // plural: n = 3 gives "%n lines could not be read...", where Qt then puts 3 for %n. Texts
        // without a count arrive with n = -1 and have no plural, so they take the plain English.
        if (std::strcmp(m.context, context) == 0 && std::strcmp(m.source, sourceText) == 0)
            return QString::fromUtf8(m.englishPlural && n != 1 ? m.englishPlural : m.english);
    }
    // A null string tells Qt that this translator has nothing, so it asks the next one and in the
    // end shows the source text.
    return {};
}
