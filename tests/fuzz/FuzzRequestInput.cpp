// Arbitrary box texts through every button's conversions: a request is either refused with a
// message or gives frame text that the parser takes.
#include "protocol/FieldSource.h"
#include "protocol/FrameCodec.h"
#include "protocol/RequestTable.h"

#include <QHash>
#include <cstdint>
#include <cstdlib>

namespace {

class FuzzFields : public FieldSource {
public:
    QHash<QString, QString> texts;
    int list = -1;
    bool tick = false;
    QString text(const QString& field) const override { return texts.value(field); }
    int position(const QString&) const override { return list; }
    bool checked(const QString&) const override { return tick; }
};

const char* const kBoxes[] = {"Slaveaddr",      "just1",          "just2",
                              "Array_type_CH1", "Array_type_CH2", "fhGPRSaddr"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzFields fields;
    fields.list = int(int8_t(data[0])) % 16;
    fields.tick = data[0] & 0x80;
    // The rest is split at NUL bytes into the texts of the boxes, in order.
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\0');
    for (int i = 0; i < int(std::size(kBoxes)); ++i)
        fields.texts.insert(QString::fromLatin1(kBoxes[i]),
                            i < parts.size() ? QString::fromUtf8(parts[i]) : QString());
    for (const QString& button : requestButtons()) {
        const Request request = composeRequest(button, fields);
        if (request.refusal) {
            if (request.refusal->message.isEmpty() || request.pendingCmd || !request.changes.isEmpty())
                std::abort();
            continue;
        }
        if (request.sends && !GetByteArrForHexString(request.frameText, QStringLiteral(" ")).ok())
            std::abort();
    }
    return 0;
}
