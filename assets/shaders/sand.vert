#version 300 es
// The sand: as mesh.vert, with its light worked out per vertex rather than per pixel, since it covers most of
// the screen and its plane is flat.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;

uniform mat4 uViewProjection;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vLight;  // the toon light of the vertex: the sand is flat, so it is the same everywhere

void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  // Scale is near uniform on every object of the game; the renormalised upper 3x3 serves as the normal matrix.
  vNormal = mat3(model) * aNormal;
  vUv = aUv;
  vLight = ToonLight(vec3(1.0), vNormal);
  gl_Position = uViewProjection * world;
}
