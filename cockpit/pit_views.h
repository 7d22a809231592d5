// The cockpit's view-select table under its earlier place (the table lives in cockpit/panels/).
#pragma once
#include "cockpit/panels/pit_views.h"
