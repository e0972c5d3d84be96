// The scenes of tolmenn, two files of them, and what they share.
#pragma once

#include "showkit.h"

namespace dg::tolmenn {

constexpr float kPi = 3.14159265f;
const RGB kWhite{255, 255, 255};
constexpr uint32_t kTint = 1, kTex = 2, kTexTrans = 3, kEnv = 4, kTexEnv = 6, kTexEnvTrans = 7, kBump = 14;

inline std::string D(const std::string& n) { return "Data/" + n; }

void Intro(Output& out);
void Skarn(Output& out);
void Quake(Output& out);
void BumpScene(Output& out);
void Roller(Output& out);
void DragonScene(Output& out);
void Credits(Output& out);
void Logo(Output& out);

} // namespace dg::tolmenn
