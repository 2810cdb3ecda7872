// The program: everything but the last word on a failed start lives in the app library.

#include "app/startup.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // The start-up steps throw only on internal faults (the common exception among them).
    try {
        return hmi::app::runVorlan(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Vorlan stopped: %s\n", error.what());
    }
    return 1;
}
