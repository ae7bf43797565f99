// Registration routines of the groups of built-ins that act on the game's
// world and draw it, in the order the start-up registration calls them
// (the other groups sit between them, see Registry_DataAndServices.h):
// game, graphics, action, resource, 3D, particle, vertex buffer (after the
// buffers), shader and vertex format.
//
// Each appends its group's rows to the built-in function table in their
// fixed order; the start-up registration calls them once, in its group
// order, and the ids they hand out stay fixed for the whole run.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// The "Game.." group (91 built-ins): instances, rooms, the game, motion,
/// collision, motion planning and motion-planning grids.
void RegisterGameBuiltins();

/// The "Graphic.." group (282 built-ins).
void RegisterGraphicsBuiltins();

/// The "Action.." group (136 built-ins).
void RegisterActionBuiltins();

/// The "Resource.." group (184 built-ins).
void RegisterResourceBuiltins();

/// The "3D.." group (95 built-ins).
void Register3DBuiltins();

/// The "Particle.." group (61 built-ins).
void RegisterParticleBuiltins();

/// The user vertex-buffer built-ins (22), registered after the buffers of
/// the "Buffers.." group.
void RegisterVertexBufferBuiltins();

/// The shader built-ins (15), first in the "Shaders.." group.
void RegisterShaderBuiltins();

/// The vertex-format built-ins (9), after the shaders in the "Shaders.."
/// group.
void RegisterVertexFormatBuiltins();
