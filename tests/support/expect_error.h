#pragma once
// Asserts that run throws Error (FormatError by default) and that its
// message holds the given text: the kind of the error and what it says.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/errors.h"

namespace glossarion::test {

template <typename Error = FormatError>
void ExpectError(const std::function<void()>& run, const std::string& message) {
    try {
        run();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
}

}  // namespace glossarion::test
