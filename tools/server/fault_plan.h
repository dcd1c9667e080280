#pragma once
// Misbehaviour on demand, so that tests and demos can show how the client
// copes. It applies to GET answers of package files only; size queries,
// logins and date queries stay correct.
#include <atomic>
#include <cstdint>

namespace glossarion::server {

struct FaultPlan {
    enum class Kind {
        None,
        // Announce the whole length, send afterBytes of the body, close the
        // connection: a drop mid-body, or an answer shorter than its
        // Content-Length.
        Drop,
        // Answer 500.
        Error,
        // Send afterBytes of the body, then nothing for a minute.
        Stall,
    };
    Kind kind = Kind::None;
    int64_t afterBytes = 0;
    // How many answers misbehave; -1 for all of them.
    int64_t count = -1;

    // True when the next package answer is to misbehave; counts it.
    bool Take() {
        if (kind == Kind::None) return false;
        return count < 0 || taken_.fetch_add(1) < count;
    }

private:
    std::atomic<int64_t> taken_{0};
};

}  // namespace glossarion::server
