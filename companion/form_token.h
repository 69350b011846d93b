#pragma once

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace orvia::companion {

// Anti-forgery tokens for the web panel's form. A token is
// "<expiry>.<HMAC-SHA256(secret, code, browser id, expiry)>": it names the
// device code it was issued for and the browser cookie it goes with, so a
// page of another site can neither reuse one nor make a browser send a
// matching pair. The secret is drawn when the service starts; forms opened
// before a restart must be reloaded.
class FormTokens {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::hours lifetime { 2 };

    FormTokens();

    std::string issue(
        std::string_view code, std::string_view browserId, Clock::time_point now = Clock::now()) const;
    bool verify(std::string_view token, std::string_view code, std::string_view browserId,
        Clock::time_point now = Clock::now()) const;

private:
    std::string signature(std::string_view code, std::string_view browserId, std::string_view expiry) const;

    std::array<unsigned char, 32> m_secret {};
};

// A fresh browser id for the cookie: 64 hex digits.
std::string newBrowserId();
bool isBrowserId(std::string_view text);

// Equal texts in time that depends only on their lengths.
bool sameText(std::string_view a, std::string_view b);

} // namespace orvia::companion
