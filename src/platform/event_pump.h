#pragma once

namespace platform {

// Hands control to the event loop: every pending event is handled, then control returns.
void pumpEvents();

}  // namespace platform
