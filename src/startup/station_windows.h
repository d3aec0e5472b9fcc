#pragma once

#include "startup/main_window.h"

class Station;
class TfrmDB;

// The child windows of the three modes, for the main window's registry.
TfrmMain::ChildWindows StationWindows(Station& station, TfrmDB& db);
