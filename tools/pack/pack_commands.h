// The commands of tolmark-pack; each returns the process exit code and
// prints its own error text.
#pragma once

#include <cstdint>
#include <string>

int PackFolder(const std::string& folder, const std::string& container, std::uint32_t method, std::uint32_t key);
int ListContainer(const std::string& container);
int ExtractMember(const std::string& container, const std::string& member, const std::string& file);
int ConvertTable(const std::string& tsv, const std::string& table);
