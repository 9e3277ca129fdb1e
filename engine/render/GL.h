#pragma once
// The one place that pulls in OpenGL. Linux/Mesa needs no loader: GLVND's libGL exports every core
// function, so the prototypes are enough. Another platform swaps a loader in here and nowhere else.
// Only what OpenGL ES 3.0 also has is used, except where SIDESLIP_GL_DESKTOP guards it.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// Desktop GL extras (wireframe through glPolygonMode); an ES build leaves this undefined.
#define SIDESLIP_GL_DESKTOP 1
