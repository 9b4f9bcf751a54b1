#version 300 es
precision mediump float;
in vec2 vLocal;
in vec4 vColour;
out vec4 fragColor;

void main() {
  float a = vColour.a * (1.0 - smoothstep(0.55, 1.0, length(vLocal)));
  if (a <= 0.003) discard;
  fragColor = vec4(vColour.rgb, a);
}
