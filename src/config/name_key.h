// The seeded 64-bit hash under which tables and containers look names up.
#pragma once

#include <cstddef>
#include <cstdint>

// Key of the multibyte name `bytes[0..length)` under `seed`. Lookups never
// compare strings after loading, so two names with one key are duplicates.
std::uint64_t NameKey(const char* bytes, std::size_t length, std::uint32_t seed);
// Key of a NUL-terminated name (a null name has key 0, like the empty one).
std::uint64_t NameKey(const char* name, std::uint32_t seed);
