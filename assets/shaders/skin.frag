#version 300 es
// Skin: the base colour tanned towards _TanColor by _TanAmount, with a warm rim so the figure reads against
// the sand.
uniform vec4 _Color;
uniform vec4 _TanColor;
uniform float _TanAmount;
uniform sampler2D _MainTex;

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

void main() {
  vec3 base = mix(_Color.rgb, _TanColor.rgb, clamp(_TanAmount, 0.0, 1.0)) * texture(_MainTex, vUv).rgb;
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(uCameraPosition - vWorld);
  float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0) * 0.25;
  vec3 c = ToonLight(base, n) + vec3(1.0, 0.85, 0.7) * rim;
  fragColor = vec4(ApplyFog(c, vWorld), _Color.a);
}
