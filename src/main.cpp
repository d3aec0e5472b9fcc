#include "startup/start_station.h"

int main(int argc, char* argv[]) {
    return RunStation(argc, argv);
}
