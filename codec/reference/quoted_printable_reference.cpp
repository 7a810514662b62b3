#include "codec/reference/quoted_printable_reference.h"

#include <cstddef>

#include "codec/quoted_printable.h"
#include "codec/quoted_printable/portable_loops.h"

namespace quillet {

int32_t QpEncodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options) {
    int32_t position = 0;
    unsigned char* out =
        destination + QpEncodePortableRun(input, static_cast<size_t>(n), destination, &position,
                                          (options & QP_DOT_STUFFING) != 0);
    if (options & QP_TRAILING_SOFT_BREAK) {
        out[0] = '=';
        out[1] = '\r';
        out[2] = '\n';
        out += 3;
    }
    return static_cast<int32_t>(out - destination);
}

int32_t QpDecodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options) {
    const unsigned char* in = input;
    unsigned char* out = destination;
    bool lineStart = true;
    if (QpDecodePortableRun(&in, input + n, &out, &lineStart, (options & QP_DOT_STUFFING) != 0) !=
        QpDecodeStop::kEnd)
        return -1;
    *out = 0;
    return static_cast<int32_t>(out - destination);
}

}  // namespace quillet
