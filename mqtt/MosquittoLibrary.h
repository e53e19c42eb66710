#pragma once

// libmosquitto's process-wide set-up (mosquitto_lib_init), done once before the first connection and
// left in place until the process ends, so that connections can come and go in any order.
class MosquittoLibrary {
public:
    static void ensureInitialised();
};
