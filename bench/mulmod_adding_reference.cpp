// mulmod's adding loop in the add-and-select form, as a whole program: the
// yardstick that bench/compare_mulmod.sh times mulmod against. Makes mulmod's
// 838457136 passes, or as many as its argument says, and prints the sum it
// reaches (423286831 for mulmod's, its second result).
#include <cstdio>
#include <cstdlib>

#include "mulmod_reference_loops.hpp"

int main(int argc, char** argv) {
  const auto passes = static_cast<std::int32_t>(argc > 1 ? std::atol(argv[1]) : 838457136);
  std::printf(" %d  \n", add_and_select_loop(719115787, passes, 917919737));
  return 0;
}
