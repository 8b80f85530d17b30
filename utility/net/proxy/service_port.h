// For the Wine tests: the port of a native test service, read from the file that the variable
// names (set by ctest for a test that uses the service's fixture); 0 when there is none.
#pragma once

#include <cstdlib>
#include <fstream>

inline int ReadServicePort(const char* variable) {
    const char* path = std::getenv(variable);
    int port = 0;
    if (path) {
        std::ifstream in(path);
        in >> port;
    }
    return port;
}
