/* sin(0.5) + 0.5 * 0.5, and an overflow that travels to the end of a computation. */
#include <stdio.h>
#include <zelo.h>

int main(void) {
    zelo_t x, y, big, z;
    zelo_init_d(&x, 0.5);                       /* {0x20000000, 1} */
    y = zelo_add(zelo_sin(x), zelo_mul(x, x));
    printf("%.9f {0x%08lx, %u}\n", zelo_tod(y), (unsigned long)(uint32_t)y.mant, (unsigned)y.iwl);

    zelo_init_i(&big, 1 << 20);                 /* {0x40000000, 21} */
    z = zelo_sub(zelo_mul(big, big), zelo_1);   /* 2^40 saturates; the bit stays */
    if (zelo_errisset(z, ZELO_ERR_OVERFLOW)) puts("overflow");
    return 0;
}
