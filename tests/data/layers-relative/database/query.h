#pragma once

// A lower layer reaching up through a relative path: the layer check must refuse this.
#include "../kiosk/kiosk_window.h"
