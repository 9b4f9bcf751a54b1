#version 300 es
// Interface quads: positions in screen pixels (origin bottom-left) of the screen the layout was made for.
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;  // kind (0 solid, 1 image, 2 text), drawn px per atlas px, outline px

uniform vec2 uScreen;

out vec2 vUv;
out vec4 vColor;
flat out int vKind;
out float vPixelsPerTexel;
out float vOutlinePx;

void main() {
  vUv = aUv;
  vColor = aColor;
  vKind = int(aParams.x + 0.5);
  vPixelsPerTexel = aParams.y;
  vOutlinePx = aParams.z;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
