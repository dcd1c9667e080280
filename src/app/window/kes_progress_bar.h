#pragma once
// The window's progress bar: the core's bar behaviour (TKesTntProgressBar)
// shown by a smooth Qt bar. Touched only on the window's thread; the job
// reaches it through the presenter's window-thread adaptor.
#include <QProgressBar>

#include "common/progress.h"

namespace glossarion {

class KesProgressBar final : public QProgressBar, public ProgressBar {
public:
    explicit KesProgressBar(QWidget* parent);

    void SetMax(int64_t max) override;
    void SetPosition(int64_t position) override;
    void Advance(int64_t amount) override;
    int64_t Max() const override { return values_.Max(); }
    int64_t Position() const override { return values_.Position(); }

private:
    void Display();

    TKesTntProgressBar values_;
};

}  // namespace glossarion
