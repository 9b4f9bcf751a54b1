#version 300 es
// Sand: its colour with soft wind ripples, darker and wetter towards the water's edge. It covers most of the
// screen, so it is kept to a few operations a pixel: light from the vertices, fog from the pixel's depth.
uniform vec4 _Color;
uniform vec4 _WetColor;
uniform float _ShoreX;   // world x of the water's edge
uniform float _WetWidth; // metres of wet sand inland from it

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vLight;
out vec4 fragColor;

void main() {
  vec2 p = vWorld.xz;
  // A rounded triangle wave instead of sin(): the software rasteriser calls the maths library for each sin.
  float bend = abs(fract(p.y * 0.035 + p.x * 0.02) * 2.0 - 1.0);
  float wave = abs(fract(p.x * 0.21 + p.y * 0.055 + bend * 0.4) * 2.0 - 1.0);
  vec3 albedo = _Color.rgb * (0.955 + 0.045 * wave * wave * (3.0 - 2.0 * wave));
  float wet = clamp(1.0 - (vWorld.x - _ShoreX) / max(_WetWidth, 0.01), 0.0, 1.0);
  albedo = mix(albedo, _WetColor.rgb, wet * _WetColor.a);
  // Distance along the view from the depth GL already has (1 / w of the clip position).
  float depth = 1.0 / gl_FragCoord.w;
  float fog = clamp((depth - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0);
  fragColor = vec4(mix(albedo * vLight, uFogColor, fog * fog * (3.0 - 2.0 * fog)), 1.0);
}
