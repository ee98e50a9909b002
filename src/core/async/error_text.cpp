/*
 * Rethrows the stored exception to sort it by type, trying HttpFailure first so that its own text
 * is used.
 */
#include "core/async/error_text.h"

#include "core/http/http_failure.h"

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return failure.toString();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
