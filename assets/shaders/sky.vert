#version 300 es
// A triangle covering the screen at the far plane; the fragment finds its view ray from the inverse matrix.
uniform mat4 uInverseViewProjection;
out vec3 vRay;

void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 0.99999, 1.0);
}
