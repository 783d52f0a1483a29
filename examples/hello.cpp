// The same kind of computation in C++, and the text forms of a record.
#include <iostream>
#include <zelo_text.hpp>

int main() {
    zelo::number x(0.5), z = 9;
    auto y = sin(x) * 2 + sqrt(z);             // zelo_add(zelo_mul(zelo_sin(x), 2), zelo_sqrt(z))
    std::cout << y << '\n';                    // short value
    std::cout << zelo::with_record << y << '\n'; // and its record
    std::cout << zelo::to_string(y) << '\n';   // exact decimal expansion

    if (auto t = zelo::parse("0.1"))           // nearest double, then zelo_init_d
        std::cout << *t << " is exactly " << zelo::to_string(*t) << '\n';

    zelo::number big = 1 << 20;
    if ((big * big - 1).overflow()) std::cout << "overflow\n";
}
