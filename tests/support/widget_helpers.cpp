#include "tests/support/widget_helpers.h"
