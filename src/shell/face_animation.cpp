/*
 * Picks the next face from the interval just run, keeping no state.
 */
#include "shell/face_animation.h"

namespace shell {

FaceStep nextFace(int currentInterval) {
    // Any interval but 200 leads to the straight face; 200 leads to the smile.
    if (currentInterval != kStraightFaceInterval) return {kStraightFaceInterval, Face::Straight};
    return {kSmileInterval, Face::Smile};
}

}  // namespace shell
