// A download speed limit as the player writes it: bytes a second, with an
// optional K (1024) or M (1024 * 1024) suffix ("500K", "2M", "2.5M");
// "0", "none" and the empty text are no limit.
#pragma once

#include <cstdint>
#include <string>

namespace delivery {

// False for anything else, or a limit below 1K (no link is that slow, and a
// reader held that low would be taken for a stalled one).
bool ParseRate(const std::string& text, std::uint64_t* bytes_per_second);
// The limit as ParseRate reads it back ("2M", "500K", "1536"; "" for none).
std::string FormatRate(std::uint64_t bytes_per_second);

inline constexpr std::uint64_t kLowestRate = 1024;

}  // namespace delivery
