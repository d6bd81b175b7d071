// A program the tests start and end: it sleeps until it is ended or the given seconds pass
// (default 120).
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 120;
    ::Sleep(static_cast<DWORD>(seconds) * 1000);
    return 0;
}
