/*
 * Offers the shared GL test helpers under the nodetest names.
 */
#pragma once

#include "support/GpuTestContext.h"

namespace nodetest {

using korvanetest::gpuSource;
using korvanetest::gpuUnavailableReason;

} // namespace nodetest

#define NODETEST_REQUIRE_GL() KORVANETEST_REQUIRE_GL()
