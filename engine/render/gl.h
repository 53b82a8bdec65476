#pragma once
// The OpenGL ES entry points the renderer uses. The 2.0 subset is enough for every path; a 3.x
// context adds repeating fills on textures of any size.
#include <GLES3/gl3.h>
