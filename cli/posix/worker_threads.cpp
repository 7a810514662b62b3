#include "cli/md5sum/worker_threads.h"

#include <sched.h>

#include <algorithm>

namespace quillet::cli {

// The affinity, which taskset and container limits narrow, rather than every
// processor the machine has.
size_t ProcessorsAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<size_t>(std::max(CPU_COUNT(&set), 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace quillet::cli
