#pragma once

#include <string>

namespace orvia::companion {

// The key under which a client's requests are counted, from the peer address
// of its connection (httplib's remote_addr). An IPv4 address is itself (also
// when it arrives IPv4-mapped, "::ffff:192.0.2.7"); an IPv6 address counts as
// its /64 network, since one household or host is usually given a whole /64
// and can pick any address in it. Text that is no address is kept as it is.
// Forwarding headers are not looked at: a client can write them freely.
std::string clientKey(const std::string& remoteAddress);

} // namespace orvia::companion
