#include "hospital_functions.h"
#include "startup/start_station.h"

int main(int argc, char* argv[]) {
    // On the embedded engine the hospital's stored functions are the demo's stand-ins; an
    // Oracle server has its own.
    UseHospitalFunctionsOnEmbeddedConnections();
    return RunStation(argc, argv);
}
