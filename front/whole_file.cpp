#include "front/whole_file.h"

namespace quillet {}
