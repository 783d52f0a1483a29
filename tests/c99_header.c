/* The public header compiles as strict C99 and the library links from C. */
#include <zelo.h>

#include <stdio.h>

int main(void) {
    zelo_t a, b, r;
    if (zelo_init_i(&a, 3) != 0 || zelo_init_d(&b, 0.5) != 0) return 1;
    r = zelo_mul(a, b);
    r = zelo_add(r, zelo_1);
    if (zelo_tod(r) != 2.5 || zelo_errtstset(r)) return 2;
    if (!zelo_errisset(zelo_mul(zelo_max, zelo_max), ZELO_ERR_OVERFLOW)) return 3;
    if (zelo_sin(zelo_0).mant != 0 || zelo_exp(zelo_0).mant != zelo_1.mant) return 4;
    /* the version macros name the version the build system gives the project */
    if (ZELO_VERSION_MAJOR != ZELO_PROJECT_VERSION_MAJOR || ZELO_VERSION_MINOR != ZELO_PROJECT_VERSION_MINOR ||
        ZELO_VERSION_PATCH != ZELO_PROJECT_VERSION_PATCH) {
        printf("zelo.h says %d.%d.%d, the project is %d.%d.%d\n", ZELO_VERSION_MAJOR, ZELO_VERSION_MINOR,
               ZELO_VERSION_PATCH, ZELO_PROJECT_VERSION_MAJOR, ZELO_PROJECT_VERSION_MINOR, ZELO_PROJECT_VERSION_PATCH);
        return 5;
    }
    printf("c99: %g\n", zelo_tod(r));
    return 0;
}
