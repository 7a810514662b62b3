// Prints the MD5 digest of one file, mapped into memory whole, the way the
// program digests a loaded input: md5_file_bench FILE
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "codec/md5.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    int file = open(argv[1], O_RDONLY);
    struct stat status;
    if (file < 0 || fstat(file, &status) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    size_t size = static_cast<size_t>(status.st_size);
    const unsigned char* bytes = nullptr;
    if (size > 0) {
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
        if (mapped == MAP_FAILED) {
            std::perror("mmap");
            return 1;
        }
        bytes = static_cast<const unsigned char*>(mapped);
    }
    close(file);

    quillet::Md5Digest digest;
    digest.Init();
    // Update takes a 32-bit length; larger files go in 1 GiB steps.
    for (size_t at = 0; at < size;) {
        uint32_t step = static_cast<uint32_t>(std::min<size_t>(size - at, size_t{1} << 30));
        digest.Update(bytes + at, step);
        at += step;
    }
    quillet::TextString text = digest.Final();
    if (text.chars == nullptr) return 1;
    std::printf("%s  %s\n", text.chars, argv[1]);
    return 0;
}
