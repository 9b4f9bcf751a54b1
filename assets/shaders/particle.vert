#version 300 es
// Particles as squares facing the camera: per instance the centre and size, then the colour.
layout(location = 0) in vec4 aCentreSize;
layout(location = 1) in vec4 aColour;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vLocal;
out vec4 vColour;

void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vLocal = corner;
  vColour = aColour;
  vec3 world = aCentreSize.xyz + (uCameraRight * corner.x + uCameraUp * corner.y) * aCentreSize.w * 0.5;
  gl_Position = uViewProjection * vec4(world, 1.0);
}
