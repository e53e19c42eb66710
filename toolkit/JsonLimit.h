#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The limits of a criteria file (soak, chamber): a key left out is a limit not set, a key given must
// hold a number from 0, and a count a whole one. A refusal names the key, in error when it is given.
struct JsonLimit {
    // out is empty when the key is left out.
    static bool read(const QJsonObject& json, const QString& key, std::optional<double>& out, QString* error);
    static bool readCount(const QJsonObject& json, const QString& key, std::optional<int>& out,
                          QString* error);
    // The key only when the limit is set.
    template <typename T>
    static void put(QJsonObject& json, const QString& key, const std::optional<T>& value)
    {
        if (value)
            json.insert(key, *value);
    }
};
