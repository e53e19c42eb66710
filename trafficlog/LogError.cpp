/*
 * Turns an error kind and the path it concerns into one sentence for the user. The table holds
 * source texts marked for translation, and the lookup translates on each call, so a change of
 * language shows in the next message.
 */
#include "trafficlog/LogError.h"

#include <QCoreApplication>

namespace {

struct ErrorText {
    LogError error;
    const char* text;
};

constexpr ErrorText kTexts[] = {
    {LogError::FolderUnwritable, QT_TRANSLATE_NOOP("LogError", "通讯记录文件夹无法写入: %1, 本次不记录通讯")},
    {LogError::FileUnwritable, QT_TRANSLATE_NOOP("LogError", "无法写入文件: %1")},
    {LogError::WriteFailed, QT_TRANSLATE_NOOP("LogError", "写入通讯记录失败 (磁盘已满?): %1, 通讯照常进行")},
    {LogError::LogFull, QT_TRANSLATE_NOOP("LogError", "通讯记录已达到大小上限: %1, 今天不再记录")},
    {LogError::FileUnreadable, QT_TRANSLATE_NOOP("LogError", "无法读取文件: %1")},
    {LogError::BadOption, QT_TRANSLATE_NOOP("LogError", "无效的选项: %1")},
};

} // namespace

QString describe(LogError error, const QString& path)
{
    for (const ErrorText& row : kTexts) {
        if (row.error == error)
            return QCoreApplication::translate("LogError", row.text).arg(path);
    }
    // Reached only by a kind without a row in kTexts: the bare path is returned.
    return path;
}
