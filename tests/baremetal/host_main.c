/* The fingerprint on the build machine, printed to standard output. */
#include <stdio.h>

#include "fingerprint.h"

static void emit(const char *line) { fputs(line, stdout); }

int main(void) {
    zelo_fingerprint(emit);
    return 0;
}
