// Whole-file reads and writes for the command-line tools.
#pragma once

#include <string>

bool ReadWholeFile(const std::string& path, std::string& bytes);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
