#pragma once
// The page string: the 16-bit page number shown as a signed number, right-aligned in 4.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/wrec.h"

namespace tq {

using PageStr = std::array<char, pnum_len + 1>;

// Shown in place of a page that needs more than four characters (above 9999 or below -999).
inline constexpr char page_overflow[] = "****";

// The page number as the console shows it: its 16 bits read as a signed number.
inline int shown_page(std::uint16_t pageno) { return static_cast<std::int16_t>(pageno); }

PageStr format_page(std::uint16_t pageno);
// The same from the page's number as put_decimal writes it: a page message and its
// page string are made from one conversion.
PageStr page_of_decimal(std::string_view shown);

// A number as "%d" writes it, without the NUL; returns its length. Page strings and
// page messages are made for every page, and a format call costs more than the page.
constexpr std::size_t decimal_room = 11;  // "-2147483648"
std::size_t put_decimal(int value, std::span<char, decimal_room> out);

}  // namespace tq
