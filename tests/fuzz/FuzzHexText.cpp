// Arbitrary text through the frame-text parser: it either refuses the text or gives bytes that
// print back to the same pieces.
#include "protocol/FrameCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const HexTextResult parsed = GetByteArrForHexString(text, QStringLiteral(" "));
    if (!parsed.ok()) {
        if (!parsed.bytes.isEmpty() || describe(parsed).isEmpty())
            std::abort();
        return 0;
    }
    const HexTextResult again = GetByteArrForHexString(GetHEXString(parsed.bytes), QStringLiteral(" "));
    if (!again.ok() || again.bytes != parsed.bytes)
        std::abort();
    return 0;
}
