// HRL Restarter: started by Horalith with its bundle path and process id, it waits for that
// process to end and opens the bundle again. It shows nothing.
#include "ParentProcessObserver.h"

#include <cstdio>

int main(int argc, char** argv) {
    hrl::closeInheritedDescriptors();
    if (argc < 3) {
        std::fprintf(stderr, "usage: HRL Restarter <application bundle> <process id>\n");
        return 2;
    }
    hrl::ParentProcessObserver observer(argv[1], hrl::parseProcessId(argv[2]));
    return observer.run();
}
