#pragma once

// The look preference lives in core with the other store settings.
#include "core/app/theme_prefs.h"
