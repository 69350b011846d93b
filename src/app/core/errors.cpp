/*
 * Turns a caught error into text: a Turkish sentence for the user, or the technical form for the
 * log. friendlyError tries the platform failures and known wordings first, then the errors that
 * carry their own message, and ends at the caller's fallback. The exception_ptr forms rethrow the
 * error to learn its type.
 */
#include "errors.h"

namespace orvia {

namespace {

const QString unreachable
    = QStringLiteral("Sunucuya ulaşılamıyor. İnternet bağlantını ve liste adresini kontrol et.");

QString textOf(const std::exception& error)
{
    // Own errors already hold a QString, so the UTF-8 copy behind what() need not be decoded.
    if (const auto* own = dynamic_cast<const OrviaError*>(&error))
        return own->text();
    return QString::fromUtf8(error.what());
}

} // namespace

QString friendlyError(const std::exception& error, const QString& fallback)
{
    if (dynamic_cast<const TimeoutError*>(&error))
        return QStringLiteral("Sunucu zamanında yanıt vermedi. Biraz sonra tekrar dene.");
    if (dynamic_cast<const SocketError*>(&error))
        return unreachable;
    // The wording is tested before the remaining types, so an ApiException whose text contains
    // "Failed host lookup" gives the unreachable sentence and not its own message.
    const QString text = textOf(error);
    if (text.contains(QLatin1String("SocketException")) || text.contains(QLatin1String("Failed host lookup")))
        return unreachable;
    if (dynamic_cast<const TlsError*>(&error))
        return QStringLiteral("Güvenli bağlantı kurulamadı (sertifika hatası).");
    if (dynamic_cast<const FormatError*>(&error))
        return QStringLiteral("Sunucudan beklenmeyen bir yanıt geldi.");
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        return api->message();
    // Also matches ListExpiredException, which derives from XtreamException.
    if (const auto* xtream = dynamic_cast<const XtreamException*>(&error))
        return xtream->message();
    if (const auto* provider = dynamic_cast<const ProviderError*>(&error))
        return provider->message();
    return fallback;
}

QString friendlyError(const std::exception_ptr& error, const QString& fallback)
{
    try {
        // Rethrowing a null exception_ptr is undefined, so a null one skips to the fallback at the
        // end.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return friendlyError(e, fallback);
    } catch (...) {
        // Not one of ours nor a standard error: nothing to tell but the fallback.
        return fallback;
    }
    return fallback;
}

QString errorText(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return textOf(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
    return QStringLiteral("no error");
}

} // namespace orvia
