/*
 * The number of message table entries, which fixes the size of TMessage and the range of indices
 * BuildMessageTable fills.
 */
#pragma once
#include <cstddef>

namespace glossarion {

inline constexpr size_t kMessageCount = 91;

}  // namespace glossarion
