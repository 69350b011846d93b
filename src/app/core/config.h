#pragma once

#include <QString>

namespace orvia {

// Values fixed when the application is built.
struct AppConfig {
    // Companion service address, without a trailing slash.
    static QString baseUrl();
    static QString appVersion();
    // True for a build made with the placeholder address in the .test domain.
    static bool misconfigured() { return isPlaceholderAddress(baseUrl()); }
    static bool isPlaceholderAddress(const QString& address);

    // Salt text in front of the parental PIN before hashing. Changing it makes
    // every stored PIN unreadable, so it stays as it is.
    static constexpr const char* PinHashSalt = "orvia-pin1/";
};

} // namespace orvia
