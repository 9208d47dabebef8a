/*
 * Carries either a value or an error message out of a call, with a void form for calls that only
 * succeed or fail.
 */
#pragma once
// Errors travel out of the core as values; the GUI and the command-line tool
// decide how to show them.

#include <string>
#include <utility>
#include <variant>

namespace korvelin {

struct Error {
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    // Implicit constructors let a function return a plain T or an Error directly.
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // std::get makes value() on a failed Result, or error() on a successful one, throw
    // std::bad_variant_access.
    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const std::string& error() const { return std::get<1>(state_).message; }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // Only the message is kept; a default-built Status is success with an empty error().
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace korvelin
