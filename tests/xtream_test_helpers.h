#pragma once

// Helpers shared by the Xtream reader, client and catalogue loader tests.

#include "core/errors.h"
#include "core/text.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <exception>

namespace orvia::testing {

// A saved provider answer from tests/data/xtream.
inline QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(ORVIA_XTREAM_FIXTURES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// A catalogue text, "<none>" when absent.
inline QString str(Text text)
{
    return text.present() ? text.toQString() : QStringLiteral("<none>");
}

// How a failure reaches the user: the error kind and friendlyError's sentence.
inline QString describeFailure(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("no error");
    QString kind = QStringLiteral("other");
    try {
        std::rethrow_exception(error);
    } catch (const ListExpiredException&) {
        kind = QStringLiteral("ListExpiredException");
    } catch (const XtreamException&) {
        kind = QStringLiteral("XtreamException");
    } catch (const ProviderError&) {
        kind = QStringLiteral("ProviderError");
    } catch (const CancelledError&) {
        kind = QStringLiteral("CancelledError");
    } catch (const TimeoutError&) {
        kind = QStringLiteral("TimeoutError");
    } catch (const SocketError&) {
        kind = QStringLiteral("SocketError");
    } catch (const TlsError&) {
        kind = QStringLiteral("TlsError");
    } catch (const FormatError&) {
        kind = QStringLiteral("FormatError");
    } catch (...) {
    }
    return kind + QStringLiteral(": ") + friendlyError(error, QStringLiteral("<fallback>"));
}

} // namespace orvia::testing
