#include "front/conversion_run.h"

#include "codec/md5.h"
#include "codec/text_string.h"
#include "front/io_routing.h"
#include "front/messages.h"

namespace quillet {

void RunConversion(DialogSurface& surface, AllocatingCodec codec, const char* malformedMessage) {
    int32_t inputLength = 0;
    OwnedByteBuffer input(AcquireInput(surface, &inputLength));
    if (!input) return;
    int32_t resultLength = 0;
    OwnedByteBuffer result(codec(input.get(), inputLength, &resultLength));
    if (!result) {
        surface.Warn(malformedMessage != nullptr ? malformedMessage : kMsgTooLarge);
        return;
    }
    // The input is done with: a box that keeps a copy of the result then never
    // holds input, result and copy at once.
    input.reset();
    DeliverOutput(surface, result.get(), resultLength);
}

void RunDigest(DialogSurface& surface) {
    int32_t inputLength = 0;
    OwnedByteBuffer input(AcquireInput(surface, &inputLength));
    if (!input) return;
    Md5Digest digest;
    TextString text = digest.Compute(input.get(), static_cast<uint32_t>(inputLength));
    // Without a block the digest text could not be built.
    if (text.chars == nullptr) {
        surface.Warn(kMsgTooLarge);
        return;
    }
    DeliverOutput(surface, reinterpret_cast<const unsigned char*>(text.chars), text.length);
}

}  // namespace quillet
