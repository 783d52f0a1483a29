/* A C program built against an installed zelo with pkg-config and one
 * compiler call. Checks a few documented records and exits 0 if all match. */
#include <stdio.h>
#include <zelo.h>

static int check(const char *what, zelo_t got, unsigned long mant, unsigned iwl, unsigned err) {
    int ok = (unsigned long)(uint32_t)got.mant == mant && got.iwl == iwl && got.err == err;
    printf("%-12s {0x%08lx, %2u, %u} %s\n", what, (unsigned long)(uint32_t)got.mant,
           (unsigned)got.iwl, (unsigned)got.err, ok ? "ok" : "WRONG");
    return ok;
}

int main(void) {
    zelo_t three, one, x;
    int ok = 1;
    zelo_init_i(&three, 3);
    zelo_init_i(&one, 1);
    zelo_init_d(&x, -0.1);
    ok &= check("3", three, 0x30000000ul, 3, 0);
    ok &= check("-0.1", x, 0xf999999aul, 1, 0);
    ok &= check("pi * pi", zelo_mul(zelo_pi, zelo_pi), 0x4ef4f325ul, 4, 0);
    ok &= check("1 / 3", zelo_div(one, three), 0x15555554ul, 1, 0);
    ok &= check("1 + max", zelo_add(zelo_1, zelo_max), 0x7ffffffful, 31, ZELO_ERR_OVERFLOW);
    return ok ? 0 : 1;
}
