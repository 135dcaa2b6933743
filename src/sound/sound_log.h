#pragma once
#include <QLoggingCategory>

namespace sound {

// Where the voices say, in one line with the sound library's own words, that the server or the
// device failed them. A normal run says nothing.
Q_DECLARE_LOGGING_CATEGORY(lcSound)

}  // namespace sound
