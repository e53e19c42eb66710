#include "ctl/EnglishMessages.h"

#include <cstring>

namespace {

struct Message {
    const char* context;
    const char* source;
    const char* english;
    const char* englishPlural; // for texts with %n, when n is not 1
};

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
};

} // namespace

QString EnglishMessages::translate(const char* context, const char* sourceText, const char*, int n) const
{
    if (!context || !sourceText)
        return {};
    for (const Message& m : kMessages) {
        if (std::strcmp(m.context, context) == 0 && std::strcmp(m.source, sourceText) == 0)
            return QString::fromUtf8(m.englishPlural && n != 1 ? m.englishPlural : m.english);
    }
    return {};
}
