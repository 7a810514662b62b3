#pragma once

#include <string>

namespace quillet::testing {

// File systems mounted for a test inside its temporary folder. Each returns
// false with `why` set when this machine cannot mount (not root, no loop
// devices, no mkfs.ext4), for the test to skip with that reason.

// A small ext4 file system (`megabytes` of image, no blocks kept back for
// root) from an image file `image`, mounted on the existing folder `at`, with
// extra mount `options` ("errors=continue") when given.
bool MountExt4(const std::string& image, const std::string& at, int megabytes,
               const std::string& options, std::string* why);
// A tmpfs on `at` with `options` ("nr_inodes=4").
bool MountTmpfs(const std::string& at, const std::string& options, std::string* why);
// Mounts the file or folder `from` over `onto`, as containers do with
// /etc/hosts.
bool BindMount(const std::string& from, const std::string& onto, std::string* why);
// Unmounts whatever is mounted on `folder` or below it, innermost first.
void UnmountAllUnder(const std::string& folder);

}  // namespace quillet::testing
