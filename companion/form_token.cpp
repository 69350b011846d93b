/*
 * Issues and checks signed, expiring form tokens without storing them. issue() signs the device
 * code, browser id and expiry with m_secret; verify() takes the expiry from the token, recomputes
 * the signature from the code and browser id it is given, and compares. The secret is written only
 * in the constructor, so the const methods merely read it. The helpers below create and check
 * browser ids and compare texts.
 */
#include "form_token.h"

#include "identity.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace orvia::companion {

FormTokens::FormTokens()
{
    // Without random bytes the secret would stay all zero, so construction fails instead.
    if (RAND_bytes(m_secret.data(), int(m_secret.size())) != 1)
        throw std::runtime_error("the random source failed");
}

std::string FormTokens::signature(
    std::string_view code, std::string_view browserId, std::string_view expiry) const
{
    // Fields joined with a byte no field can hold, so no two inputs sign alike.
    std::string message;
    message.append(code).push_back('\n');
    message.append(browserId).push_back('\n');
    message.append(expiry);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), m_secret.data(), int(m_secret.size()),
        reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3a becomes "3a". The 32 digest bytes give 64 digits.
        text.push_back(digits[digest[i] >> 4]);
        text.push_back(digits[digest[i] & 0x0f]);
    }
    return text;
}

std::string FormTokens::issue(std::string_view code, std::string_view browserId, Clock::time_point now) const
{
    // With now at 1000 s, the two-hour lifetime gives "8200" before the dot.
    const auto expiry = std::chrono::duration_cast<std::chrono::seconds>((now + lifetime).time_since_epoch());
    const std::string expiryText = std::to_string(expiry.count());
    return expiryText + '.' + signature(code, browserId, expiryText);
}

bool FormTokens::verify(
    std::string_view token, std::string_view code, std::string_view browserId, Clock::time_point now) const
{
    const std::size_t dot = token.find('.');
    // A request without a browser id is refused outright, so a token is never accepted on the code
    // alone.
    if (dot == std::string_view::npos || browserId.empty())
        return false;
    const std::string_view expiryText = token.substr(0, dot);
    long long expiry = 0;
    const auto [end, ec] = std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry);
    // The whole text must be a number that fits: "8200x", an empty expiry and an overflowing one
    // are refused.
    if (ec != std::errc() || end != expiryText.data() + expiryText.size())
        return false;
    const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // A token is already expired in the very second it names.
    if (expiry <= nowSeconds)
        return false;
    // The expiry is part of the signed message, so a token with an altered expiry fails here.
    return sameText(token.substr(dot + 1), signature(code, browserId, expiryText));
}

std::string newBrowserId()
{
    return newToken();
}

bool isBrowserId(std::string_view text)
{
    return text.size() == 64
        && std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool sameText(std::string_view a, std::string_view b)
{
    // Lengths are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace orvia::companion
