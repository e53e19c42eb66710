// Arbitrary frames decoded under every reply code: no crash, nothing shown from outside the
// frame's data bytes, nothing at all from a frame that fails its check.
#include "protocol/FrameCodec.h"
#include "protocol/ReplyDecoder.h"

#include <QLocale>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint32 kCodes[] = {-1, 0, 2, 3, 6, 7, 8, 9, 10, 20, 21, 28, 31, 32, 39, 40, 41, 50, 51, 58, 99};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte chooses whether the frame gets a valid check sequence.
    QByteArray frame(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        frame = AppendCRC(frame);
    // Built once: a locale looked up by language for every input would cost more than the decoding.
    static const QLocale german(QLocale::German);
    static const QLocale english(QLocale::English);
    const QLocale& locale = data[0] & 2 ? german : english;
    for (const qint32 code : kCodes) {
        for (const bool tempHigh : {false, true}) {
            const DecodedReply reply = decodeReply(frame, code, tempHigh, 1.5f);
            const bool passes = frame.size() >= 3 && CheckCRC(frame, int(frame.size()));
            if (reply.accepted != passes)
                std::abort();
            if (!reply.accepted && (!reply.updates.isEmpty() || !reply.monitorLines.isEmpty()))
                std::abort();
            const int dataBytes = int(frame.size()) - 5; // address, function, count ... CRC
            if (reply.updates.size() > 2 || (dataBytes < 2 && !reply.updates.isEmpty()))
                std::abort();
            for (const FieldUpdate& update : reply.updates) {
                if ((update.kind == FieldUpdate::Kind::Select) != fieldText(update, locale).isEmpty())
                    std::abort();
            }
        }
    }
    return 0;
}
