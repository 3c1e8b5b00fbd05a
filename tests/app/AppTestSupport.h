#pragma once

// The shell-test helpers live in tests/support/ with the other window-test helpers.
#include "support/AppTestSupport.h"
