// A higher layer may include the kiosk, but only by its folder: a relative path that leaves the
// folder is refused even where the layers would allow it.
#include "../kiosk/kiosk_window.h"
#include "./start_station.h"
