# The exact standard output of each program, as an escape string: \n stands for
# one line end, written as LF or, under Windows text mode, as CR LF.
declare -A expected_output=(
  [mulmod]=' 423286831   423286831  \n'
)

# Where a program prints part of its output before a long computation, that
# part must be on the console, alone, while the computation runs.
declare -A early_output=(
  [mulmod]=' 423286831  '
)
