#include "platform/realtime.h"

#include <windows.h>
#include <avrt.h>

namespace platform {

// Windows has no priority numbers for this: the multimedia class scheduler's "Pro Audio" task
// is what sound programs' audio threads run as, and a time-critical thread where that service is
// not there. The priority asked for matters only on Linux.
bool makeThreadRealtime(int /*priority*/) {
    DWORD taskIndex = 0;
    if (AvSetMmThreadCharacteristicsW(L"Pro Audio", &taskIndex) != nullptr) return true;
    return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL) != 0;
}

}  // namespace platform
