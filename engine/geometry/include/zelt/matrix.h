// ZELT matrices: the 4x4 builders and the per-frame object-to-view matrix of every entity.
//
// Matrices use row vectors, p' = (x, y, z, 1) * M, with the translation in row 3 (m[12..14]);
// a product A * B applies A first. Angles are radians in double precision; sine and cosine are
// computed in double and stored as float. ZELT_Matrix itself is declared in zelt/scene.h.
#pragma once

#include "zelt/scene.h"

// 1.0 on the diagonal, 0.0 elsewhere.
void IdentityMatrix(ZELT_Matrix* m);

// a := a * b, in single precision (each element summed over k = 0..3 in that order). The
// product is formed in a temporary, so `b` may be the same matrix as `a`.
void MulMatrix(ZELT_Matrix* a, const ZELT_Matrix* b);

// Rotation about Y by `angle` radians: m00 = cos, m02 = -sin, m20 = sin, m22 = cos.
void CreateHRotMatrix(ZELT_Matrix* m, double angle);
// Rotation about X: m11 = cos, m12 = sin, m21 = -sin, m22 = cos.
void CreatePRotMatrix(ZELT_Matrix* m, double angle);
// Rotation about Z: m00 = cos, m01 = sin, m10 = -sin, m11 = cos.
void CreateBRotMatrix(ZELT_Matrix* m, double angle);
// Translation by (x, y, z): identity with row 3 = (x, y, z, 1).
void CreateTranslationMatrix(ZELT_Matrix* m, float x, float y, float z);

// World matrix of `entity` and of every entity after it along Next, each as
//   T(-Pivot) * Rz(-Bank) * Rx(-Pitch) * Ry(Heading) * T(Position) [* parent's Matrix],
// parents first whatever their place in the list. Entities whose EntityFlags has
// ZELT_EF_MATRIXVALID are taken as done; every entity computed gets the bit. Parents are
// expected in the same list. The walk uses no stack per entity or per generation. A parent
// chain that loops back on itself is cut: the entity whose parent would close the loop is
// treated as having no parent for this call. Null does nothing.
void ZELT_CalcEntityTransMatrix(ZELT_Entity* entity);

// Object-to-view matrices of the frame: clears ZELT_EF_MATRIXVALID on every entity of the
// scene's list, computes the world matrices, builds the view matrix
//   V = T(-Position) * Ry(Heading) * Rx(-Pitch) * Rz(-Bank)
// of `camera` (its Pivot and Parent are not used), stores V in the camera's Matrix and
// multiplies every entity's Matrix by V. A null camera uses the identity as view (the camera
// record is then not written); a null scene does nothing.
void ZELT_CalcTransMatrices(ZELT_Scene* scene, ZELT_Entity* camera);
