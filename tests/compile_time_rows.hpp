// The unit tests' compile-time checks.
// - Tables of cases: static_assert(all_rows_hold<table>) checks every row (an
//   object with a constexpr holds()) in a constant evaluation of its own. A
//   call that overflowed would not compile, and no row uses up the
//   compiler's step budget for another.
// - Whether a call is a constant expression, which it is only if nothing in it
//   overflows: a concept tests requires { typename constant<f(...)>; }.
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
