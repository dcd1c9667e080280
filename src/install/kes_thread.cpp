#include "install/KestrelThread.h"

namespace glossarion {

TKesThread::~TKesThread() { Join(); }

void TKesThread::Start() {
    thread_ = std::thread([this] { Execute(); });
}

void TKesThread::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace glossarion
