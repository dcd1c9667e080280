/*
 * Wraps each log line and bar call in a lambda that runs on the window thread. The lambdas capture
 * by reference, which relies on the worker waiting until the call has run.
 */
#include "app/shell/job_sinks.h"

namespace glossarion {

void WindowThreadLog::Add(const std::u16string& line) {
    view_.RunOnWindowThread([&] { view_.AddMessage(line); });
}

void WindowThreadBar::SetMax(int64_t max) {
    view_.RunOnWindowThread([&] { view_.Bar(bar_).SetMax(max); });
}

void WindowThreadBar::SetPosition(int64_t position) {
    view_.RunOnWindowThread([&] { view_.Bar(bar_).SetPosition(position); });
}

void WindowThreadBar::Advance(int64_t amount) {
    view_.RunOnWindowThread([&] { view_.Bar(bar_).Advance(amount); });
}

int64_t WindowThreadBar::Max() const {
    // The value is read on the window thread into this local, which is returned after the call.
    int64_t max = 0;
    view_.RunOnWindowThread([&] { max = view_.Bar(bar_).Max(); });
    return max;
}

int64_t WindowThreadBar::Position() const {
    int64_t position = 0;
    view_.RunOnWindowThread([&] { position = view_.Bar(bar_).Position(); });
    return position;
}

}  // namespace glossarion
