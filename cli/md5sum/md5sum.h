#pragma once

namespace quillet::cli {

// quillet-cli md5sum: coreutils md5sum's lines, checks, messages and exit
// codes, hashing many files at once. argv[1] is "md5sum".
int RunMd5sum(int argc, char** argv);

}  // namespace quillet::cli
