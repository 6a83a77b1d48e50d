#!/bin/sh
# An llvm-mca that prints a figure and then fails: the cost check must take
# its status, not its figure.
echo "Total Cycles:      1000"
exit 1
