// mulmod's yardsticks as one program, for bench/time_mulmod.py (the method:
// bench/README.md): the loop its first argument names, over mulmod's
// 838457136 passes or as many as its second argument says, printing what it
// reaches.
//   select   the add-and-select loop: mulmod's second result, 423286831
//   floor    one addition per pass, no reduction (0 passes: the time of starting
//            a program)
//   control  two dependent additions per pass
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mulmod_reference_loops.hpp"

int main(int argc, char** argv) {
  const char* loop = argc > 1 ? argv[1] : "";
  const auto passes = static_cast<std::int32_t>(argc > 2 ? std::atol(argv[2]) : 838457136);
  if (std::strcmp(loop, "select") == 0) {
    std::printf(" %d  \n", add_and_select_loop(719115787, passes, 917919737));
  } else if (std::strcmp(loop, "floor") == 0) {
    std::printf(" %u  \n", one_addition_loop(719115787U, passes));
  } else if (std::strcmp(loop, "control") == 0) {
    std::printf(" %u  \n", two_additions_loop(719115787U, passes));
  } else {
    std::fprintf(stderr, "usage: mulmod_references select|floor|control [PASSES]\n");
    return 2;
  }
  return 0;
}
