#pragma once

namespace platform {

// Hands control to the event loop: every pending event is handled, then control returns.
void pumpEvents();
// The same, but with nothing pending it sleeps until an event arrives.
void pumpEventsOrWait();

}  // namespace platform
