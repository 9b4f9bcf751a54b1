#version 300 es
uniform vec4 _Color;
uniform sampler2D _MainTex;

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

void main() {
  vec4 c = _Color * texture(_MainTex, vUv);
  fragColor = vec4(ApplyFog(c.rgb, vWorld), c.a);
}
