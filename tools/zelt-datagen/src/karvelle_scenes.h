// The scenes of karvelle, two files of them, and what they share.
#pragma once

#include "showkit.h"

namespace dg::karvelle {

constexpr float kPi = 3.14159265f;
const RGB kWhite{255, 255, 255};

// Render types.
constexpr uint32_t kTint = 1, kTex = 2, kTexTrans = 3, kEnv = 4, kTexEnv = 6, kTexEnvTrans = 7, kBump = 14;

inline std::string D(const std::string& n) { return "Data/" + n; }

void Intro(Output& out);
void Title(Output& out);
void Bump(Output& out);
void Star(Output& out);
void Gears(Output& out);
void Apache(Output& out);
void Scream(Output& out);
void Fish(Output& out);
void EndScenes(Output& out);
void Fly(Output& out);

} // namespace dg::karvelle
