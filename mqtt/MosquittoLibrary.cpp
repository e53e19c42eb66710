#include "mqtt/MosquittoLibrary.h"

#include <mosquitto.h>

#include <cstdlib>

void MosquittoLibrary::ensureInitialised()
{
    static const bool initialised = [] {
        mosquitto_lib_init();
        std::atexit([] { mosquitto_lib_cleanup(); });
        return true;
    }();
    (void)initialised;
}
