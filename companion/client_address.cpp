/*
 * Reduces a peer address to one canonical text by parsing it to bytes and printing those again, so
 * that different spellings of an address give the same key.
 */
#include "client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace orvia::companion {

namespace {

constexpr std::array<unsigned char, 12> ipv4MappedPrefix { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF };

std::string ipv4Text(const unsigned char* bytes)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, bytes, text, sizeof(text));
    return text;
}

std::string ipv6NetworkText(in6_addr address)
{
    // Clears the lower 8 of the 16 bytes: 2001:db8:1:2:3:4:5:6 becomes "2001:db8:1:2::/64".
    std::fill(address.s6_addr + 8, address.s6_addr + 16, 0);
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(AF_INET6, &address, text, sizeof(text));
    return std::string(text) + "/64";
}

} // namespace

std::string clientKey(const std::string& remoteAddress)
{
    in_addr ipv4 {};
    if (inet_pton(AF_INET, remoteAddress.c_str(), &ipv4) == 1)
        return ipv4Text(reinterpret_cast<const unsigned char*>(&ipv4));
    in6_addr ipv6 {};
    if (inet_pton(AF_INET6, remoteAddress.c_str(), &ipv6) != 1)
        return remoteAddress;
    // Has to come before the /64 step: the first 8 bytes of a mapped address are zero, so all IPv4
    // clients arriving that way would otherwise share the key "::/64".
    if (std::memcmp(ipv6.s6_addr, ipv4MappedPrefix.data(), ipv4MappedPrefix.size()) == 0)
        return ipv4Text(ipv6.s6_addr + ipv4MappedPrefix.size());
    return ipv6NetworkText(ipv6);
}

} // namespace orvia::companion
