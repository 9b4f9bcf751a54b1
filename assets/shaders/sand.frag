#version 300 es
// Sand: its colour with soft wind ripples and grain, darker and wetter towards the water's edge.
uniform vec4 _Color;
uniform vec4 _WetColor;
uniform float _ShoreX;   // world x of the water's edge
uniform float _WetWidth; // metres of wet sand inland from it

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

void main() {
  vec2 p = vWorld.xz;
  float ripple = sin(p.x * 1.3 + p.y * 0.35 + ValueNoise(p * 0.25) * 4.0) * 0.5 + 0.5;
  float grain = ValueNoise(p * 6.0);
  vec3 albedo = _Color.rgb * (0.95 + 0.05 * ripple + 0.03 * grain);
  float wet = 1.0 - smoothstep(0.0, max(_WetWidth, 0.01), vWorld.x - _ShoreX);
  albedo = mix(albedo, _WetColor.rgb, wet * _WetColor.a);
  fragColor = vec4(ApplyFog(ToonLight(albedo, vNormal), vWorld), 1.0);
}
