#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// QJsonDocument keeps the last of two equal keys in an object and says nothing, so a profile with
// "b1" twice would write one of them silently. This finds the first key that an object of the (valid)
// JSON text repeats, as a dotted path: "parameters.b1".
std::optional<QString> firstDuplicateKey(const QByteArray& json);
