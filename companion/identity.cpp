/*
 * Draws tokens, device codes and device keys from OpenSSL's random generator and hashes tokens
 * with SHA-256. Tokens are random bytes written as hex, while codes and keys go through a draw
 * that rejects some bytes to stay uniform. A failing generator throws, so no identifier is ever
 * built from the zeroed buffers.
 */
#include "identity.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace orvia::companion {

namespace {

void fillRandom(unsigned char* bytes, int count)
{
    if (RAND_bytes(bytes, count) != 1)
        throw std::runtime_error("the random source failed");
}

std::string hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return text;
}

// Uniform draws from an alphabet: bytes past the largest multiple of its size
// are thrown away so no character is more likely than another.
std::string randomText(std::string_view alphabet, std::size_t length)
{
    // For the ten digits 256 % 10 is 6, so the limit is 250 and bytes 250 to 255 are dropped;
    // otherwise 0 to 5 would come up more often. The alphabet must hold 1 to 256 characters: an
    // empty one divides by zero, a longer one makes the limit 0 and the loop endless.
    const unsigned limit = 256 - (256 % alphabet.size());
    std::string text;
    while (text.size() < length) {
        std::array<unsigned char, 16> bytes {};
        fillRandom(bytes.data(), int(bytes.size()));
        for (unsigned char byte : bytes) {
            if (byte < limit && text.size() < length)
                text.push_back(alphabet[byte % alphabet.size()]);
        }
    }
    return text;
}

} // namespace

std::string newToken()
{
    std::array<unsigned char, 32> bytes {};
    fillRandom(bytes.data(), int(bytes.size()));
    return hex(bytes.data(), bytes.size());
}

std::string tokenHash(std::string_view token)
{
    // No salt goes in, so equal tokens give equal hashes, which a lookup by hash depends on.
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest.data());
    return hex(digest.data(), digest.size());
}

std::string newDeviceCode()
{
    return randomText("ABCDEFGHJKMNPQRSTUVWXYZ23456789", 8);
}

std::string newDeviceKey()
{
    return randomText("0123456789", 6);
}

} // namespace orvia::companion
