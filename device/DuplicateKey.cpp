#include "device/DuplicateKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

#include <vector>

namespace {

struct Level {
    bool object = false;
    bool expectingKey = false;
    QString key; // the key whose value is open, for the path
    QSet<QString> keys;
};

// The string token starting at json[at] (a quote), decoded; at moves past its closing quote.
QString stringAt(const QByteArray& json, qsizetype& at)
{
    const qsizetype start = at;
    bool escaped = false;
    for (++at; at < json.size(); ++at) {
        if (escaped)
            escaped = false;
        else if (json[at] == '\\')
            escaped = true;
        else if (json[at] == '"')
            break;
    }
    ++at;
    const QByteArray token = json.mid(start, at - start);
    if (!token.contains('\\'))
        return QString::fromUtf8(token.mid(1, token.size() - 2));
    return QJsonDocument::fromJson("[" + token + "]").array().at(0).toString();
}

QString pathOf(const std::vector<Level>& levels, const QString& key)
{
    QStringList parts;
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        if (levels[i].object)
            parts << levels[i].key;
    }
    parts << key;
    return parts.join(u'.');
}

} // namespace

std::optional<QString> firstDuplicateKey(const QByteArray& json)
{
    std::vector<Level> levels;
    for (qsizetype at = 0; at < json.size();) {
        const char c = json[at];
        if (c == '"') {
            const QString text = stringAt(json, at);
            if (!levels.empty() && levels.back().object && levels.back().expectingKey) {
                Level& level = levels.back();
                if (level.keys.contains(text))
                    return pathOf(levels, text);
                level.keys.insert(text);
                level.key = text;
                level.expectingKey = false;
            }
            continue;
        }
        if (c == '{' || c == '[')
            levels.push_back(Level{c == '{', c == '{', QString(), {}});
        else if ((c == '}' || c == ']') && !levels.empty())
            levels.pop_back();
        else if (c == ',' && !levels.empty() && levels.back().object)
            levels.back().expectingKey = true;
        ++at;
    }
    return std::nullopt;
}
