#include <sys/resource.h>
#include <unistd.h>

#include "install/KestrelThread.h"

namespace glossarion {

namespace {

// The job runs one step below normal priority, so the window and the rest
// of the desktop stay responsive while archives are rewritten. A failure to
// lower it changes nothing else.
void LowerThisThreadsPriority() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()),
                getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())) + 5);
#endif
}

}  // namespace

TKesThread::~TKesThread() { Join(); }

void TKesThread::Start() {
    thread_ = std::thread([this] {
        LowerThisThreadsPriority();
        Execute();
    });
}

void TKesThread::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace glossarion
