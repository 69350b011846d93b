#pragma once

#include <string>
#include <string_view>

namespace orvia::companion {

// A fresh access token: 32 bytes from the system's CSPRNG, as 64 hex digits.
std::string newToken();
// The form a token is stored and looked up in: its SHA-256, as hex.
std::string tokenHash(std::string_view token);
// Eight characters from an alphabet without look-alikes (no 0/O, 1/I/L).
std::string newDeviceCode();
// Six decimal digits.
std::string newDeviceKey();

} // namespace orvia::companion
