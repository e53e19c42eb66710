#include "mqtt/IncomingPackets.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

const QByteArray kConnack = QByteArray::fromHex("20020000");

// A PUBLISH of `total` bytes in all, its remaining length in as few bytes as it takes.
QByteArray publishOf(quint32 total)
{
    for (int n = 1; n <= 4; ++n) {
        const quint32 remaining = total - 1 - quint32(n);
        if (remaining >= (1u << (7 * n)))
            continue;
        QByteArray bytes(1, char(0x30));
        quint32 r = remaining;
        for (int i = 0; i < n; ++i, r >>= 7)
            bytes += char((r & 0x7F) | (i + 1 < n ? 0x80 : 0));
        return bytes + QByteArray(qsizetype(remaining), 'p');
    }
    return {};
}

TEST(IncomingPackets, HeadersAreReadAcrossChunksAndEveryFaultNamed)
{
    const struct {
        const char* name;
        QByteArray bytes;
        const char* fault; // nullptr: none
    } rows[] = {
        {"CONNACK, PUBACK, PINGRESP", kConnack + QByteArray::fromHex("40020001d000"), nullptr},
        {"a PUBLISH of exactly the bound", kConnack + publishOf(4096), nullptr},
        {"a PUBLISH one byte past the bound", kConnack + publishOf(4097), "sent a packet of 4097 bytes"},
        {"256 MiB declared", kConnack + QByteArray::fromHex("30ffffff7f"), "sent a packet of more than"},
        {"something before the CONNACK", QByteArray::fromHex("d000") + kConnack, "sent no CONNACK"},
        {"a type no client receives", kConnack + QByteArray::fromHex("1000"),
         "type 1, which no client receives"},
        {"a five-byte length", kConnack + QByteArray::fromHex("d0808080808001"), "no MQTT length"},
    };
    for (const auto& row : rows) {
        // Whole, and a byte at a time: the framing must not depend on how the bytes come.
        for (const bool bytewise : {false, true}) {
            IncomingPackets packets(4096);
            std::optional<QString> fault;
            if (bytewise) {
                for (qsizetype i = 0; i < row.bytes.size() && !fault; ++i)
                    fault = packets.take(row.bytes.constData() + i, 1);
            } else {
                fault = packets.take(row.bytes.constData(), row.bytes.size());
            }
            if (!row.fault) {
                EXPECT_FALSE(fault.has_value())
                    << row.name << ": " << fault.value_or(QString()).toStdString();
                EXPECT_TRUE(packets.connacked()) << row.name;
            } else {
                ASSERT_TRUE(fault.has_value()) << row.name;
                EXPECT_TRUE(fault->contains(QLatin1String(row.fault)))
                    << row.name << ": " << fault->toStdString();
            }
        }
    }
}

} // namespace
