#pragma once

#include <QString>

#include <optional>

// The state of a pairing code, with the names that travel on the wire. The receiver stores
// only waiting, idle, success and reject; unsupported and lowVersion are the sender's verdicts
// on a target.
enum class TransferStatus { idle, waiting, success, reject, unsupported, lowVersion };

QString transferStatusName(TransferStatus status);
std::optional<TransferStatus> transferStatusFromName(const QString &name);
