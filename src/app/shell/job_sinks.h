#pragma once
// The install job's view of the window: every line and every bar change the
// worker makes is carried out on the window's thread while the worker
// waits, so lines appear in the order of the job's steps and no widget is
// touched from another thread.
#include "app/shell/window_view.h"
#include "install/KestrelThread.h"

namespace glossarion {

class WindowThreadLog final : public JobLog {
public:
    explicit WindowThreadLog(WindowView& view) : view_(view) {}
    void Add(const std::u16string& line) override;

private:
    WindowView& view_;
};

class WindowThreadBar final : public ProgressBar {
public:
    WindowThreadBar(WindowView& view, JobBar bar) : view_(view), bar_(bar) {}
    void SetMax(int64_t max) override;
    void SetPosition(int64_t position) override;
    void Advance(int64_t amount) override;
    int64_t Max() const override;
    int64_t Position() const override;

private:
    WindowView& view_;
    JobBar bar_;
};

}  // namespace glossarion
