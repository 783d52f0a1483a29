/* A few computations with zelo: value, record and error bits of each result. */
#include <stdio.h>
#include <zelo.h>

static void show(const char *what, zelo_t v) {
    /* The mantissa goes through uint32_t first: widened straight to a 64-bit unsigned long, a
       negative one would print sixteen hex digits instead of eight. */
    printf("%-16s = %-16.10g {0x%08lx, %2u, %u}%s%s%s\n", what, zelo_tod(v),
           (unsigned long)(uint32_t)v.mant, (unsigned)v.iwl, (unsigned)v.err,
           zelo_errisset(v, ZELO_ERR_OVERFLOW) ? " overflow" : "",
           zelo_errisset(v, ZELO_ERR_UNDERFLOW) ? " underflow" : "",
           zelo_errisset(v, ZELO_ERR_DOMAIN) ? " domain" : "");
}

int main(void) {
    zelo_t one, x, two, ten, big, mega, micro;
    zelo_init_d(&x, 1.0);
    zelo_init_i(&one, 1);
    zelo_init_i(&two, 2);
    zelo_init_i(&ten, 10);
    zelo_init_i(&big, 1 << 20);
    zelo_init_d(&mega, 1e6);
    zelo_init_d(&micro, 1e-6);

    show("x", x);
    show("sin(x)", zelo_sin(x));
    show("cos(x)", zelo_cos(x));
    show("atan(2)", zelo_atan(two));
    show("sqrt(pi)", zelo_sqrt(zelo_pi));
    show("exp(1)", zelo_exp(x));
    show("log10(10)", zelo_log10(ten));
    /* The shift moves only the mantissa and keeps the word length, so 1 = {0x40000000, 1} becomes
       {0x20000000, 1}, which is 0.5. */
    show("pow(2, 0.5)", zelo_pow(two, zelo_shr(one, 1)));
    show("1 / 3", zelo_div(one, zelo_add(one, two)));
    /* 2^40 is beyond the largest value at word length 31, 2^31 - 1, so the product saturates and
       carries the overflow bit. */
    show("2^20 * 2^20", zelo_mul(big, big));
    show("1e6 * 1e-6", zelo_mul(mega, micro));   /* the pre-shifts keep nothing of 1e-6 */
    show("sqrt(-4)", zelo_sqrt(zelo_neg(zelo_mul(two, two))));
    show("asin(2)", zelo_asin(two));
    return 0;
}
