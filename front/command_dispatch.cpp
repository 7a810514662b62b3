#include "front/command_dispatch.h"

namespace quillet {}
