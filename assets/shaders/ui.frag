#version 300 es
// Plain colours, images and distance-field text with an outline, all written premultiplied.
precision highp float;

uniform sampler2D uImage;
uniform sampler2D uGlyphs;
uniform float uValuePerTexel;  // atlas value steps (0..255) per atlas pixel of distance
uniform vec4 uOutlineColor;

in vec2 vUv;
in vec4 vColor;
flat in int vKind;
in float vPixelsPerTexel;
in float vOutlinePx;

out vec4 fragColor;

void main() {
  if (vKind == 0) {
    fragColor = vec4(vColor.rgb * vColor.a, vColor.a);
  } else if (vKind == 1) {
    vec4 c = texture(uImage, vUv) * vColor;
    fragColor = vec4(c.rgb * c.a, c.a);
  } else {
    // Distance to the glyph's edge in drawn pixels, positive inside; a one-pixel ramp smooths each edge.
    float d = (texture(uGlyphs, vUv).r * 255.0 - 128.0) / uValuePerTexel * vPixelsPerTexel;
    float fill = clamp(d + 0.5, 0.0, 1.0);
    float outline = clamp(d + vOutlinePx + 0.5, 0.0, 1.0);
    vec4 ink = vec4(vColor.rgb, 1.0) * fill;
    vec4 rim = vec4(uOutlineColor.rgb * uOutlineColor.a, uOutlineColor.a) * outline;
    fragColor = (ink + (1.0 - fill) * rim) * vColor.a;
  }
}
