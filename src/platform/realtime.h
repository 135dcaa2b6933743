#pragma once

namespace platform {

// Asks that the calling thread be run before ordinary work, at a low real-time priority, the way
// a desktop's sound clients run their audio threads. Between the moment the audio thread decides
// where a play's first tone goes and the moment its write reaches the server lie only a few
// milliseconds: a thread held up longer than that, as one at normal priority can be on a machine
// whose every core is busy, makes the server read that quantum without the tone. Tries the
// scheduler directly (allowed as root or within RLIMIT_RTPRIO), then the desktop's RealtimeKit
// over the system bus. Returns whether the thread now runs at real-time priority; without it the
// thread runs on as it was.
bool makeThreadRealtime(int priority);

}  // namespace platform
