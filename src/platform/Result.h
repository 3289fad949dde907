#pragma once

#include <optional>
#include <utility>
#include <variant>

#include <QString>

namespace platform {

// The error side of a Result: a text for whoever reports the failure.
struct Failure
{
    QString text;
};

// A value or the reason why there is none. Decoding, conversion and field writes answer one of these
// instead of throwing, so that bad input from the network ends as a fault on its call.
template <typename T> class [[nodiscard]] Result final
{
public:
    Result(T value)
        : m_data(std::in_place_index<0>, std::move(value))
    { }
    Result(Failure failure)
        : m_data(std::in_place_index<1>, std::move(failure))
    { }

    [[nodiscard]] bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    [[nodiscard]] T& value() & { return std::get<0>(m_data); }
    [[nodiscard]] const T& value() const& { return std::get<0>(m_data); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(m_data)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The error text; empty when the result holds a value.
    [[nodiscard]] QString error() const { return ok() ? QString() : std::get<1>(m_data).text; }

private:
    std::variant<T, Failure> m_data;
};

// Done, or the reason why not.
template <> class [[nodiscard]] Result<void> final
{
public:
    Result() = default;
    Result(Failure failure)
        : m_failure(std::move(failure))
    { }

    [[nodiscard]] bool ok() const { return !m_failure; }
    explicit operator bool() const { return ok(); }

    // The error text; empty on success.
    [[nodiscard]] QString error() const { return m_failure ? m_failure->text : QString(); }

private:
    std::optional<Failure> m_failure;
};

} // namespace platform
