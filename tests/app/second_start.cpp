// A later start of the program as far as the session goes: claims the session named on its
// command line and says by its exit status what it found. 0: another start held it and was
// asked to come forward (the program then ends with status 0); 3: it became the first (the
// program would open a window of its own); 4: the claim could not be made at all.
#include <string>

#include "one_window.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const pixhaul::program::ClaimResult result = pixhaul::program::claimSession(argv[1]);
    if (result.another) return 0;
    return result.claim ? 3 : 4;
}
