/*
 * Builds the service layer's error records, takes their default codes and login texts from one
 * table, and carries them in and out of request failures. A record travels as the payload of an
 * HttpFailure: msFailure puts it there and msErrorInfo finds it again by its exact type. The table
 * is read by enum position, so both must keep the same order.
 */
#include "service/ms_error_info.h"

#include <array>

namespace {
struct KindTexts
{
    const char *code;
    const char *loginText;
};

// By position of MSExceptionType.
constexpr std::array<KindTexts, 13> kindTexts{{
    {"CU_0001", "Response parse error"},
    {"SU", "Server error"},
    {"CU_0002", "Invalid username or password"},
    {"SU_0001", "Unknown error"},
    {"CT_0003", "Missing parameter"},
    {"CU_0004", "Client version too low"},
    {"SU_0002", "Server version too low"},
    {"CU_0005", "Unsupported authentication method"},
    {"CU_0006", "Insufficient permissions"},
    {"SU_0003", "Trial expired"},
    {"CU_0007", "Please select the Plex server to connect"},
    {"SU_0004", "Not found"},
    {"CU_0008", "Two-factor authentication required"},
}};

const KindTexts &textsOf(MSExceptionType type)
{
    // A value past the 13 rows, or a negative one, which wraps to a huge size_t, takes the row of
    // `unknown`.
    const auto index = static_cast<size_t>(type);
    return kindTexts.at(
        index < kindTexts.size() ? index : static_cast<size_t>(MSExceptionType::unknown));
}
} // namespace

QString defaultErrorCode(MSExceptionType type)
{
    return QString::fromLatin1(textsOf(type).code);
}

QString loginErrorText(MSExceptionType type)
{
    return QString::fromLatin1(textsOf(type).loginText);
}

MSErrorInfo MSErrorInfo::init(MSExceptionType type, std::optional<QString> code, QVariant data)
{
    // Only an absent code gets the default; a given but empty one is kept.
    return {type, code ? *code : defaultErrorCode(type), std::move(data)};
}

QString MSErrorInfo::toString() const
{
    return QStringLiteral("MSErrorInfo{type: ") % enumName(type) % QStringLiteral(", code: ") % code
        % QStringLiteral("}");
}

HttpFailure msFailure(const HttpRequestOptions &request, const MSErrorInfo &info, QString message)
{
    HttpFailure failure;
    failure.kind = HttpFailureKind::unknown;
    failure.request = request;
    failure.payload = QVariant::fromValue(info);
    failure.message = std::move(message);
    return failure;
}

std::optional<MSErrorInfo> msErrorInfo(const HttpFailure &failure)
{
    // Without this check, value() would turn a foreign payload into a default record that reads as
    // a real `unknown` error.
    if (failure.payload.metaType() != QMetaType::fromType<MSErrorInfo>())
        return std::nullopt;
    return failure.payload.value<MSErrorInfo>();
}

std::optional<MSErrorInfo> msErrorInfo(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        return msErrorInfo(failure);
    } catch (...) {
        return std::nullopt;
    }
}

HttpFailure responseParseFailure(const HttpRequestOptions &request, const QString &detail)
{
    return msFailure(request, MSErrorInfo::init(MSExceptionType::responseParseError),
        QString(u"Response parse error: " % detail));
}

QString pathSegment(const QString &id)
{
    // Encoding leaves plain ASCII, so Latin-1 loses nothing: "a/b?" becomes "a%2Fb%3F".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}
