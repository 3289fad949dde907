#pragma once

#include <string>

#include <QDebug>

// A value as the log writes it, for a test's failure message.
template <typename T> std::string described(const T& value)
{
    return QDebug::toString(value).toStdString();
}
