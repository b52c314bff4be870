#pragma once

// spandsp, with the insides of its states in view: they can then be members, and the fax modem can
// see how full its buffer is.

#include <cmath>
#include <cstdint>

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>
