// A number held as its decimal digits in program-wide storage, and its
// remainder rebuilt from the digits alone; 32-bit signed arithmetic throughout.
#pragma once

#include <cstdint>

// Program-wide state; the main flow sets number and modulus and calls
// split_digits. Zero before the program starts.
inline std::int32_t number;       // the number to split
inline std::int32_t modulus;      // the modulus
inline std::int32_t digits[10];   // decimal digits, least significant first
inline std::int32_t digit_count;  // entries of digits in use

// Splits number into digits and digit_count: each entry in 0..9, the sum of
// digits[i] * 10^i equal to number, at least one digit (0 is held as one 0)
// and no leading 0 otherwise.
// Exact for: 0 <= number <= 2^31 - 1 (at most 10 digits).
// Cost: one division and one remainder by 10 per digit.
inline void split_digits() {
  std::int32_t n = number;
  std::int32_t i = 0;
  do {
    digits[i] = n % 10;
    n = n / 10;
    ++i;
  } while (n != 0);
  digit_count = i;
}

// The remainder modulo m of the number held in digits and digit_count, by
// Horner's rule from the most significant digit: r = (10*r + digit) mod m.
// Reads the program-wide digits; changes nothing.
// Exact for: a held number 0 <= number <= 2^31 - 1, any m >= 1.
// No overflow: r is at most the value of the leading digits consumed so far,
// so 10*r + digit is at most the value of one more of them, at most number.
// Cost: one multiplication and one remainder per digit.
inline std::int32_t digits_mod(std::int32_t m) {
  std::int32_t r = 0;
  for (std::int32_t j = digit_count - 1; j >= 0; --j) {
    r = (10 * r + digits[j]) % m;
  }
  return r;
}
