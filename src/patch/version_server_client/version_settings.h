// The version server's port and the readiness timeout. Both are fixed values
// of the program; tests replace them here, and only here, to reach a server
// on a free loopback port and to see a silent server fail quickly.
#pragma once

inline constexpr int kVersionServerPort = 4011;
inline constexpr long kVersionWaitMilliseconds = 30000;

int VersionServerPort();
long VersionWaitMilliseconds();

// Test seams: a value above 0 replaces the program's value; 0 restores it.
void OverrideVersionServerPortForTesting(int port);
void OverrideVersionWaitForTesting(long milliseconds);
