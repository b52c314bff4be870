#pragma once

// What every component stands on.

#include <marvix/foundation/ComponentBase.h>
#include <marvix/foundation/Errors.h>
#include <marvix/foundation/FileList.h>
#include <marvix/foundation/FileStream.h>
#include <marvix/foundation/SoundCards.h>
