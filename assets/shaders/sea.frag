#version 300 es
// The sea: deep water far out, shallow near the edge, moving glints and a foam line that washes in and out.
uniform vec4 _Color;         // deep
uniform vec4 _ShallowColor;
uniform vec4 _FoamColor;
uniform float _ShoreX;       // world x of the water's edge
uniform float _ShallowWidth; // metres from the edge to deep water

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

void main() {
  vec2 p = vWorld.xz;
  float toShore = _ShoreX - vWorld.x;  // metres out to sea
  float wash = sin(uTime * 0.9 + p.y * 0.05) * 0.6 + ValueNoise(vec2(p.y * 0.2, uTime * 0.3)) * 0.8;
  float depth = smoothstep(0.0, max(_ShallowWidth, 0.01), toShore);
  vec3 water = mix(_ShallowColor.rgb, _Color.rgb, depth);
  float waves = ValueNoise(p * 0.35 + vec2(uTime * 0.4, uTime * 0.25)) * ValueNoise(p * 0.8 - vec2(uTime * 0.3, 0.0));
  water += vec3(0.10, 0.14, 0.14) * smoothstep(0.35, 0.6, waves);
  float foam = 1.0 - smoothstep(0.0, 0.9, abs(toShore - 0.6 - wash));
  foam = max(foam, 1.0 - smoothstep(0.0, 0.5, toShore));
  water = mix(water, _FoamColor.rgb, foam * 0.9);
  vec3 lit = water * (uSkyLight + uSunColor * 0.35);
  fragColor = vec4(ApplyFog(lit, vWorld), 1.0);
}
