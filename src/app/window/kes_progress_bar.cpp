#include "app/window/kes_progress_bar.h"

#include <climits>

namespace glossarion {

KesProgressBar::KesProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    Display();
}

void KesProgressBar::SetMax(int64_t max) {
    values_.SetMax(max);
    Display();
}

void KesProgressBar::SetPosition(int64_t position) {
    values_.SetPosition(position);
    Display();
}

void KesProgressBar::Advance(int64_t amount) {
    values_.Advance(amount);
    Display();
}

void KesProgressBar::Display() {
    // A download's byte counts can pass what a Qt bar holds: both values are
    // scaled down alike.
    int shift = 0;
    while ((values_.Max() >> shift) > INT_MAX) ++shift;
    setRange(0, static_cast<int>(values_.Max() >> shift));
    setValue(static_cast<int>(values_.Position() >> shift));
}

}  // namespace glossarion
