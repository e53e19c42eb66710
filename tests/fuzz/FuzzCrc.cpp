// Arbitrary frames through the check: a frame completed with its CRC always passes, and CheckCRC
// never reads past the bytes it is given.
#include "protocol/FrameCodec.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray frame(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int n = -1; n <= int(frame.size()) + 1; ++n)
        (void)CheckCRC(frame, n);
    const QByteArray framed = AppendCRC(frame);
    if (!CheckCRC(framed, int(framed.size())) && framed.size() >= 3)
        std::abort();
    return 0;
}
