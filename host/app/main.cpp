// vantor-host: the stand-in Archicad application.
#include <cstdio>

int main()
{
    std::puts("vantor-host: stand-in host not built yet");
    return 0;
}
