#include "testing/mounts.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace quillet::testing {
namespace {

bool Quietly(const std::string& command, std::string* why) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *why = "cannot run \"" + command + "\" here";
    return false;
}

bool CanMount(std::string* why) {
    if (geteuid() == 0) return true;
    *why = "mounting needs root";
    return false;
}

// The mount table escapes spaces and the like as octal.
std::string Unescaped(const std::string& field) {
    std::string plain;
    for (size_t at = 0; at < field.size(); ++at) {
        if (field[at] == '\\' && at + 3 < field.size()) {
            plain += static_cast<char>(std::stoi(field.substr(at + 1, 3), nullptr, 8));
            at += 3;
        } else {
            plain += field[at];
        }
    }
    return plain;
}

}  // namespace

bool MountExt4(const std::string& image, const std::string& at, int megabytes,
               const std::string& options, std::string* why) {
    if (!CanMount(why)) return false;
    const int file = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool sized = file >= 0 && ftruncate(file, off_t{megabytes} << 20) == 0;
    if (file >= 0) close(file);
    if (!sized) {
        *why = "cannot make the image " + image;
        return false;
    }
    return Quietly("mkfs.ext4 -q -F -m 0 -b 4096 '" + image + "'", why) &&
           Quietly("mount -o loop" + (options.empty() ? "" : "," + options) + " '" + image + "' '" +
                       at + "'",
                   why);
}

bool MountTmpfs(const std::string& at, const std::string& options, std::string* why) {
    if (!CanMount(why)) return false;
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0) return true;
    *why = "cannot mount a tmpfs here";
    return false;
}

bool BindMount(const std::string& from, const std::string& onto, std::string* why) {
    if (!CanMount(why)) return false;
    if (mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0) return true;
    *why = "cannot bind-mount here";
    return false;
}

void UnmountAllUnder(const std::string& folder) {
    std::vector<std::string> points;
    std::ifstream table("/proc/self/mounts");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string device, point;
        fields >> device >> point;
        point = Unescaped(point);
        if (point == folder || point.rfind(folder + "/", 0) == 0) points.push_back(point);
    }
    // Later mounts first: one may sit on another.
    std::reverse(points.begin(), points.end());
    for (const std::string& point : points) {
        if (umount(point.c_str()) != 0) umount2(point.c_str(), MNT_DETACH);
    }
}

}  // namespace quillet::testing
