# Each program's prints, in order, separated by "|", as escape strings: \n
# stands for one line end, written as LF or, under Windows text mode, as CR LF.
# A print reaches standard output in one write of its own. The manual pages',
# README.txt's and README.md's examples are made from these rows
# (cmake/program-outputs.cmake, cmake/generated-texts.cmake).
declare -A expected_prints=(
  [mulmod]=' 423286831  | 423286831  \n'
  [powmod_ltr]='\n\n 5 ^ 77 = 11033 modulo 37529'
  [powmod_rtl]=' 999^179  [1763] = 1219 |\n\n 1219'
  [invmod]=' Inverse de 101 modulo 7854600 = 3188501|\n\n Verification : \n\n| 101 * 3188501 = 1 '
  [digitmod]=' 1| 9| 5| 6| 5| 2| 4| 6| 7| 7|\n 1956524677 modulo 972847589 = 10829499|\n 10829499'
  [fibmod]='f(50)= 0  [1111]'
)

# The exact standard output of each program: its prints one after the other.
declare -A expected_output=()
for each_program in "${!expected_prints[@]}"; do
  expected_output[$each_program]=${expected_prints[$each_program]//|/}
done
unset each_program

# Where a program prints part of its output before a long computation, that
# part must be on the console, alone, while the computation runs.
declare -A early_output=(
  [mulmod]=' 423286831  '
)

# The routine whose result each printed number is: a program's numbers in
# the order of its output (runs of digits, a minus sign before one taken
# with it), each the name of a routine of NAME/NAME.hpp, or "-" for one that
# no routine gives (an operand, a digit, a remainder by the native %).
# ROUTINE:OTHER says that ROUTINE's result is made from OTHER's.
# tests/routines_printed.cmake builds each program with one routine's result
# changed; that routine's numbers, and those made from it, must change with
# it, and the others stay.
declare -A printed_by=(
  [mulmod]='mul_mod_halving mul_mod_adding'
  [powmod_ltr]='- - pow_mod_ltr -'
  [powmod_rtl]='- - - pow_mod_rtl pow_mod_repeated'
  [invmod]='- - inverse_mod - inverse_mod product_at_most_m:inverse_mod'
  [digitmod]='- - - - - - - - - - - - - digits_mod'
  [fibmod]='- fib_mod_binary -'
)

# What a program prints after its output where its results disagree, as the
# build with one routine's result changed makes them (tests/routine_printed.sh).
declare -A printed_on_mismatch=(
  [mulmod]=' ***** '
)

# The operands that each program's main flow gives each routine of
# printed_by. The build with a routine's result changed changes it only for
# these operands; called with any others, the routine's result changes in
# another way (bits 1 and 7), so that a number printed from a call with
# other operands, even where they give the same result, fails.
declare -A called_with=(
  [mulmod]='mul_mod_halving(719115787,838457136,917919737) mul_mod_adding(719115787,838457136,917919737)'
  [powmod_ltr]='pow_mod_ltr(5,77,37529)'
  [powmod_rtl]='pow_mod_rtl(999,179,1763) pow_mod_repeated(999,179,1763)'
  [invmod]='inverse_mod(101,7854600) product_at_most_m(3188501,101,7854600)'
  [digitmod]='digits_mod(972847589)'
  [fibmod]='fib_mod_binary(50,1111)'
)
