// The unit tests' compile-time checks.
// - Tables of cases: every row (an object with a constexpr holds()) as a
//   constant evaluation of its own, so that a call that overflowed would not
//   compile, and no row uses up the compiler's step budget for another.
//   static_assert(all_rows_hold<table>).
// - Whether a call is a constant expression, which it is only if nothing in it
//   overflows: requires { typename constant<f(...)>; } in a concept.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

template <const auto& table, std::size_t row>
constexpr bool row_holds = table[row].holds();
template <const auto& table, std::size_t... rows>
constexpr bool rows_hold(std::index_sequence<rows...>) {
  return (row_holds<table, rows> && ...);
}
template <const auto& table>
constexpr bool all_rows_hold = rows_hold<table>(std::make_index_sequence<std::size(table)>());

template <auto value>
struct constant {};
