// The control of bench/compare_mulmod.sh, as a whole program: the floor's
// loop with two dependent additions a pass, mulmod's 838457136 passes or as
// many as its argument says. It takes two floors on any x86-64; a round in
// which it takes anything else was disturbed. Prints the sum modulo 2^32.
#include <cstdio>
#include <cstdlib>

#include "mulmod_reference_loops.hpp"

int main(int argc, char** argv) {
  const auto passes = static_cast<std::int32_t>(argc > 1 ? std::atol(argv[1]) : 838457136);
  std::printf(" %u  \n", two_additions_loop(719115787U, passes));
  return 0;
}
