#version 300 es
// Drawn with multiplying blend: white leaves the ground as it is, the centre darkens it by the strength.
precision mediump float;
in vec2 vLocal;
in float vStrength;
out vec4 fragColor;

void main() {
  float r = length(vLocal);
  float shade = vStrength * (1.0 - smoothstep(0.2, 1.0, r));
  fragColor = vec4(vec3(1.0) - shade * vec3(0.9, 1.0, 1.1) * 0.45, 1.0);
}
