#pragma once

#include <QString>

#include <stdexcept>

// A server answer item that a reader cannot turn into a record (a required member missing, a
// value of the wrong type). The client that called the reader turns it into its parse error.
class ModelReadError : public std::runtime_error
{
public:
    explicit ModelReadError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};
