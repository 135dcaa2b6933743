#include "sound/sound_log.h"

namespace sound {

Q_LOGGING_CATEGORY(lcSound, "dittley.sound")

}  // namespace sound
