// Code that must not compile, one case per ZELO_CASE; check_compile_fail.cmake
// compiles each case and looks for the diagnostic it must give. Case 0 is the
// control: the explicit forms compile.
#include <zelo.hpp>

int main() {
    zelo::number x = 2;
#if ZELO_CASE == 0
    zelo::number z(0.5);
    zelo::number w = zelo::number(0.5f) * x;
    return (pow(x, zelo::number(0.5)) == z * w) ? 0 : 1;
#elif ZELO_CASE == 1
    zelo::number z = 0.5;
    return z.iwl() > 0;
#elif ZELO_CASE == 2
    return (x * 0.5).iwl() > 0;
#elif ZELO_CASE == 3
    return x == 0.5;
#elif ZELO_CASE == 4
    return pow(x, 0.5).iwl() > 0;
#elif ZELO_CASE == 5
    x = 0.25;
    return x.iwl() > 0;
#elif ZELO_CASE == 6
    zelo::number z(0.5L);
    return z.iwl() > 0;
#elif ZELO_CASE == 7
    return (x < 1.0f);
#elif ZELO_CASE == 8
    return (x * 2.0f).iwl() > 0;
#elif ZELO_CASE == 9
    double gain = 3;
    return (x + gain).iwl() > 0;
#endif
}
