// mulmod's adding loop in the add-and-select form, as a whole program: the
// yardstick that bench/compare_mulmod.sh times mulmod against. Prints the sum
// it reaches (423286831), as mulmod's second result.
#include <cstdio>

#include "mulmod_reference_loops.hpp"

int main() {
  std::printf(" %d  \n", add_and_select_loop(719115787, 838457136, 917919737));
  return 0;
}
