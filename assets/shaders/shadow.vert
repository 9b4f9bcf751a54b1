#version 300 es
// A soft round shadow: a square on the ground per instance (x, z, radius, strength).
layout(location = 0) in vec4 aShadow;
uniform mat4 uViewProjection;
uniform float uGroundY;
out vec2 vLocal;
out float vStrength;

void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  vLocal = corner;
  vStrength = aShadow.w;
  vec3 world = vec3(aShadow.x + corner.x * aShadow.z, uGroundY, aShadow.y + corner.y * aShadow.z);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
