# The six programs, in the order they are built and described.
programs=(mulmod powmod_ltr powmod_rtl invmod digitmod fibmod)

# The exact standard output of each program, as an escape string: \n stands for
# one line end, written as LF or, under Windows text mode, as CR LF.
declare -A expected_output=(
  [mulmod]=' 423286831   423286831  \n'
  [powmod_ltr]='\n\n 5 ^ 77 = 11033 modulo 37529'
  [powmod_rtl]=' 999^179  [1763] = 1219 \n\n 1219'
  [invmod]=' Inverse de 101 modulo 7854600 = 3188501\n\n Verification : \n\n 101 * 3188501 = 1 '
  [digitmod]=' 1 9 5 6 5 2 4 6 7 7\n 1956524677 modulo 972847589 = 10829499\n 10829499'
  [fibmod]='f(50)= 0  [1111]'
)

# Where a program prints part of its output before a long computation, that
# part must be on the console, alone, while the computation runs.
declare -A early_output=(
  [mulmod]=' 423286831  '
)
