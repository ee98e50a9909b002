/*
 * Converts pairing states to their wire names and back through one table, so both directions
 * agree.
 */
#include "tools/transfer/transfer_status.h"

#include <array>
#include <utility>

namespace {
// A new state needs a row here and a larger count; without the row its name is empty and cannot be
// read back.
constexpr std::array<std::pair<TransferStatus, const char *>, 6> kTransferStatusNames{{
    {TransferStatus::idle, "idle"},
    {TransferStatus::waiting, "waiting"},
    {TransferStatus::success, "success"},
    {TransferStatus::reject, "reject"},
    {TransferStatus::unsupported, "unsupported"},
    {TransferStatus::lowVersion, "lowVersion"},
}};
} // namespace

QString transferStatusName(TransferStatus status)
{
    for (const auto &[value, name] : kTransferStatusNames)
        if (value == status)
            return QString::fromLatin1(name);
    return QString();
}

std::optional<TransferStatus> transferStatusFromName(const QString &name)
{
    for (const auto &[value, text] : kTransferStatusNames)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}
