#include "front/io_routing.h"

namespace quillet {}
