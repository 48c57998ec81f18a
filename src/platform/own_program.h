// The launcher's own program file: whether a file of the client is the one
// this process runs from, and starting a new launcher in its place.
#pragma once

#include <string>

namespace platform {

// The full path of the file this process runs from; empty when unknown.
std::string RunningProgramPath();

// After this process renamed its own file: later questions about it use
// `path` (Windows keeps answering with the name the program was started by).
void NoteRunningProgramMoved(const std::string& path);

// True when `path` names the file this process was started from (the same
// file, whatever the spelling of its path).
bool IsRunningProgram(const std::string& path);

// Starts `program` with the arguments this process was started with, in the
// current folder, and does not wait for it. False when it could not start.
bool StartWithOwnArguments(const std::string& program);

}  // namespace platform
