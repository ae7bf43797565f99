// What the transforms keep, in one record (Transform): the five matrices,
// the projection's kind and planes with the switches beside it, and the
// last view set up with its cull rectangle and viewport.
#pragma once

#include "Files/Graphics_API/Graphics_Transform.h"

/// The transforms' state, under the engine's names.
struct TransformState
{
    /// The five matrices (zero until graphics start).
    Matrix TransformMatrices[MATRIX_SLOT_COUNT] = {};
    ProjectionRecord GR_Projection;
    ViewStateRecord GR_ViewState;
};
extern TransformState Transform;

/// Puts the transforms back as the program starts: the record to its
/// defaults and the matrix stack empty. Used by start-up (InitRunner, once
/// per run) and by tests.
void Transform_Reset();
