// The floor of mulmod's adding loop, as a whole program: the same 838457136
// passes, each one addition and nothing else. Prints the unreduced sum modulo
// 2^32, which is no residue; only its time counts.
#include <cstdio>

#include "mulmod_reference_loops.hpp"

int main() {
  std::printf(" %u  \n", one_addition_loop(719115787U, 838457136));
  return 0;
}
