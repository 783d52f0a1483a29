// A C++ program on zelo.hpp, built by CMake against zelo::zelo (installed
// package or source subdirectory). Exits 0 if every check holds.
#include <zelo_text.hpp>

#include <iostream>

int main() {
    zelo::number x(0.5), z = 9;
    zelo::number y = sin(x) * 2 + sqrt(z);

    zelo_t cx, cz, two;
    zelo_init_d(&cx, 0.5);
    zelo_init_i(&cz, 9);
    zelo_init_i(&two, 2);
    zelo_t cy = zelo_add(zelo_mul(zelo_sin(cx), two), zelo_sqrt(cz));

    bool ok = zelo::same_record(y, cy);
    ok = ok && zelo::to_string(zelo::number::pi()) == "3.14159265346825122833251953125";
    ok = ok && zelo::same_record(zelo::number::pi() * zelo::number::pi(), zelo_t{0x4ef4f325, 4, 0});
    std::cout << "sin(0.5) * 2 + sqrt(9) = " << y << (ok ? "  ok" : "  WRONG") << "\n";
    return ok ? 0 : 1;
}
