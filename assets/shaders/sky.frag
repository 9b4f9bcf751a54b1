#version 300 es
// The sky: horizon to zenith by the ray's height, with a soft glow round the sun.
precision mediump float;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uSunDirection;
in vec3 vRay;
out vec4 fragColor;

void main() {
  vec3 ray = normalize(vRay);
  float up = clamp(ray.y, 0.0, 1.0);
  vec3 c = mix(uHorizon, uZenith, smoothstep(0.0, 0.2, up));
  float sun = max(dot(ray, uSunDirection), 0.0);
  c += vec3(1.0, 0.97, 0.88) * pow(sun, 64.0) * 0.35;
  fragColor = vec4(c, 1.0);
}
