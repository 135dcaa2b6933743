#pragma once

namespace platform {

// Hands control to the event loop: every pending event is handled, then control returns.
void pumpEvents();
// The same, but with nothing pending it sleeps until an event arrives.
void pumpEventsOrWait();
// The same, but the sleep ends after `ms` milliseconds too: with something pending it returns
// once that is handled, and a caller that waits for a moment calls it again.
void pumpEventsFor(int ms);

}  // namespace platform
