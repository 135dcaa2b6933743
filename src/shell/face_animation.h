#pragma once

namespace shell {

enum class Face { Smile, Straight };

// About's two faces take turns: the smile for 500 ms, the straight face for 200 ms.
constexpr int kSmileInterval = 500;
constexpr int kStraightFaceInterval = 200;

// One tick of the animation timer: the interval it runs on next and the face to put in front.
struct FaceStep {
    int nextInterval;
    Face front;
};
FaceStep nextFace(int currentInterval);

}  // namespace shell
