// Articulated figures for morph objects.
#pragma once

#include "datagen.h"

namespace dg {

// Holds the joint angles that the figure builders turn into meshes, in degrees except for bob,
// which is a height. The defaults give a plain standing pose, so a caller sets only what moves.
struct HumanPose {
    float hipL = 0, kneeL = 0, hipR = 0, kneeR = 0;          // degrees, about x
    float shoulderL = 0, elbowL = 0, shoulderR = 0, elbowR = 0;
    float spreadL = 8, spreadR = 8;                           // arms away from the body
    float bob = 0, lean = 0, twist = 0, sway = 0;             // body
    float nod = 0, look = 0, tilt = 0;                        // head
};
Mesh Humanoid(const HumanPose& pose, bool horns);
std::vector<Mesh> WalkCycle(int frames, float stride, bool run, bool horns);
std::vector<Mesh> CrucifiedSway(int frames);
std::vector<Mesh> JumpSequence(int frames, bool horns);

struct DogPose {
    float legFL = 0, legFR = 0, legBL = 0, legBR = 0;
    float bob = 0, pitch = 0, roll = 0, head = 0, look = 0, tail = 0, tailWag = 0;
};
Mesh Quadruped(const DogPose& pose);

// Phase counts whole cycles, so 0 and 1 give the same shape; amplitude is the sideways reach at
// the tail.
Mesh Fish(float phase, float amplitude);
Mesh Spider(float phase);
Mesh Dragon(float flap);

} // namespace dg
