#version 300 es
// A soft ring of light on the sand under a pick-up: brightest on a band near the rim, fading to nothing at
// the edge and to a faint wash inside, breathing slowly. Drawn on a flat square; its alpha does the shape.
uniform vec4 _Color;
uniform sampler2D _MainTex;

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

void main() {
  float d = length(vUv - 0.5) * 2.0;
  float ring = exp(-pow((d - 0.74) / 0.13, 2.0));
  float wash = 0.3 * (1.0 - smoothstep(0.0, 0.85, d));
  float breathe = 0.8 + 0.2 * sin(uTime * 3.0);
  float a = _Color.a * (ring + wash) * breathe * (1.0 - smoothstep(0.92, 1.0, d));
  if (a <= 0.003) discard;
  fragColor = vec4(_Color.rgb * texture(_MainTex, vUv).rgb, a);
}
