// The floor of mulmod's adding loop, as a whole program: mulmod's 838457136
// passes, or as many as its argument says, each one addition and nothing
// else. Prints the unreduced sum modulo 2^32, which is no residue; only its
// time counts. With 0 passes its time is that of starting a program.
#include <cstdio>
#include <cstdlib>

#include "mulmod_reference_loops.hpp"

int main(int argc, char** argv) {
  const auto passes = static_cast<std::int32_t>(argc > 1 ? std::atol(argv[1]) : 838457136);
  std::printf(" %u  \n", one_addition_loop(719115787U, passes));
  return 0;
}
