#pragma once

#include <stdexcept>

#include <QString>

namespace platform::model {

// The record model's own fixed errors (a name a record does not have, a value the collection field
// refuses). The message is exactly the fixed text, with the name asked about in front.
class RecordModelError final : public std::runtime_error
{
public:
    explicit RecordModelError(QString message)
        : std::runtime_error(message.toStdString())
        , m_message(std::move(message))
    { }

    [[nodiscard]] const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace platform::model
