#pragma once
// Progress bars as the core sees them. The install job moves the window's
// three bars (archives processed, current archive, nested archive) and the
// package download moves one of them with the bytes it reads. The core calls
// these from the worker thread; the window's binding carries each call out on
// the window's thread while the worker waits, the command-line tool prints,
// and tests record.
#include <algorithm>
#include <cstdint>

namespace glossarion {

class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual void SetMax(int64_t max) = 0;
    virtual void SetPosition(int64_t position) = 0;
    // Moves the position on. The download hook passes the number of bytes
    // just read from the connection, so a bar whose maximum is the size of
    // one whole answer ends at its maximum when that answer has been read.
    virtual void Advance(int64_t amount) = 0;
    virtual int64_t Max() const = 0;
    virtual int64_t Position() const = 0;
};

// The behaviour of the window's bar (TKesTntProgressBar): the position stays
// between 0 and the maximum whatever it is told, and a maximum below 0 counts
// as 0. Bindings keep one of these and show its values.
class TKesTntProgressBar : public ProgressBar {
public:
    void SetMax(int64_t max) override {
        max_ = std::max<int64_t>(max, 0);
        position_ = std::min(position_, max_);
    }
    void SetPosition(int64_t position) override { position_ = std::clamp<int64_t>(position, 0, max_); }
    void Advance(int64_t amount) override {
        SetPosition(amount > max_ - position_ ? max_ : position_ + amount);
    }

    int64_t Max() const override { return max_; }
    int64_t Position() const override { return position_; }

private:
    int64_t max_ = 100;
    int64_t position_ = 0;
};

}  // namespace glossarion
