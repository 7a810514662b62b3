#include "cli/md5sum/list_reader.h"

#include <cstring>

namespace quillet::cli {

bool ListReader::Fill() {
    const long got = Read();
    if (got < 0) return false;
    begin_ = 0;
    end_ = static_cast<size_t>(got);
    atEnd_ = got == 0;
    return true;
}

ListReader::Result ListReader::Next(std::string* line) {
    line->clear();
    bool any = false;
    for (;;) {
        if (begin_ == end_) {
            if (atEnd_) break;
            if (!Fill()) return Result::kError;
            if (atEnd_) break;
        }
        any = true;
        const char* start = buffer_.get() + begin_;
        const void* found = std::memchr(start, '\n', end_ - begin_);
        const size_t length =
            found != nullptr ? static_cast<const char*>(found) - start : end_ - begin_;
        line->append(start, length);
        begin_ += length;
        if (found != nullptr) {
            ++begin_;
            break;
        }
    }
    if (!any) return Result::kEnd;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return Result::kLine;
}

}  // namespace quillet::cli
