/* Every entry of zelo_functions.h names a declaration of zelo.h with the
 * signature of its shape: a wrong name or shape fails to compile here. */
#include <zelo.h>
#include <zelo_functions.h>

#include <stdio.h>

/* One function pointer type per shape tag of the interface list, so that the list can be checked
   by initialization: each entry's pointer is declared with its shape's type and set to the library
   function of that name. The check happens while building; main only adds up the non-null
   pointers, prints the total and returns 0 whatever it is. */
typedef zelo_t (*shape_R_R)(zelo_t);
typedef zelo_t (*shape_R_RR)(zelo_t, zelo_t);
typedef zelo_t (*shape_R_RI)(zelo_t, int);
typedef zelo_t (*shape_R_RP)(zelo_t, zelo_t *);
typedef int (*shape_I_R)(zelo_t);
typedef int (*shape_I_RR)(zelo_t, zelo_t);
typedef int (*shape_I_RE)(zelo_t, uint16_t);
typedef long (*shape_L_R)(zelo_t);
typedef double (*shape_D_R)(zelo_t);
typedef zelo_t *(*shape_P_P)(zelo_t *);
typedef int (*shape_S_P)(zelo_t *);
typedef int (*shape_S_PI)(zelo_t *, int);
typedef int (*shape_S_PL)(zelo_t *, long);
typedef int (*shape_S_PD)(zelo_t *, double);
typedef int (*shape_S_PM)(zelo_t *, int32_t, uint16_t);
typedef int (*shape_S_PE)(zelo_t *, uint16_t);
typedef int (*shape_S_PR)(zelo_t *, zelo_t);

/* ENTRY(R_RR, mul) becomes static const shape_R_RR p_mul = zelo_mul, so a tag without a typedef
   above cannot compile. */
#define ENTRY(shape, name) static const shape_##shape p_##name = zelo_##name;
ZELO_FUNCTIONS(ENTRY)
#undef ENTRY

#define CONSTANT(name) static const zelo_t *const c_##name = &zelo_##name;
ZELO_CONSTANTS(CONSTANT)
#undef CONSTANT

int main(void) {
    int n = 0;
#define COUNT(shape, name) n += p_##name != 0;
    ZELO_FUNCTIONS(COUNT)
#undef COUNT
#define COUNT_CONSTANT(name) n += c_##name != 0;
    ZELO_CONSTANTS(COUNT_CONSTANT)
#undef COUNT_CONSTANT
    printf("%d names\n", n);
    return 0;
}
