// Shared by the mesh shaders (inserted after their #version line): the sun, the sky's fill light,
// toon bands and distance fog.
// highp: world positions reach a kilometre, far beyond what 16-bit floats hold, and drivers may honour mediump.
precision highp float;

uniform vec3 uSunDirection;  // towards the sun
uniform vec3 uSunColor;
uniform vec3 uSkyLight;      // fill from above
uniform vec3 uGroundLight;   // bounce from the sand
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;      // start, end in metres
uniform float uTime;

// Two soft-edged bands: shaded and lit, with a narrow brighter band facing the sun.
vec3 ToonLight(vec3 albedo, vec3 normal) {
  vec3 n = normalize(normal);
  float d = dot(n, uSunDirection);
  float lit = smoothstep(0.0, 0.06, d);
  float highlight = smoothstep(0.82, 0.86, d) * 0.12;
  vec3 ambient = mix(uGroundLight, uSkyLight, n.y * 0.5 + 0.5);
  return albedo * (ambient + uSunColor * (lit + highlight));
}

vec3 ApplyFog(vec3 colour, vec3 world) {
  float f = smoothstep(uFogRange.x, uFogRange.y, distance(world, uCameraPosition));
  return mix(colour, uFogColor, f);
}

// Arithmetic only: sin() of large arguments is inexact (NaN on some drivers) a few hundred metres out.
float Hash(vec2 p) {
  vec3 q = fract(vec3(mod(p.xyx, 289.0)) * 0.1031);
  q += dot(q, q.yzx + 33.33);
  return fract((q.x + q.y) * q.z);
}

float ValueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
