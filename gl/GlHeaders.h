#pragma once

// Every file of the OpenGL layer includes GL through this header: GLEW must come before any other GL
// header, and it declares every entry point beyond OpenGL 1.1 that the layer calls.
#include <GL/glew.h>
