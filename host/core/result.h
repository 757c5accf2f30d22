// A value or the error, worded for the user, that took its place.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace tallyfern::core {

// A failure, worded for the person who will read it.
struct Error {
    std::string message;
};

// Either a value or the error that took its place.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const std::string& error() const { return std::get<1>(state_).message; }

  private:
    std::variant<T, Error> state_;
};

// The value of an operation that only succeeds or fails.
struct Done {};
using Status = Result<Done>;

}  // namespace tallyfern::core
