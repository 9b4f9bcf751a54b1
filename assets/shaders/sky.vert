#version 300 es
// A triangle covering the screen at the far plane; each corner carries its view ray, built from the camera's
// axes scaled by the half-extents of the view.
uniform vec3 uCameraForward;
uniform vec3 uCameraRight;  // times tan(half the horizontal field of view)
uniform vec3 uCameraUp;     // times tan(half the vertical field of view)
out vec3 vRay;

void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vRay = uCameraForward + uCameraRight * p.x + uCameraUp * p.y;
  gl_Position = vec4(p, 0.99999, 1.0);
}
