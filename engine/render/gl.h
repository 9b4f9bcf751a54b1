// The one place the GL ES 3.0 headers come in, so every render file sees the same declarations.
#pragma once

#include <GLES3/gl3.h>
