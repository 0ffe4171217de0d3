// The picture's one triangle, which covers the viewport: the fragment shader draws every pixel.
// GLSL ES 3.00; the loader puts the version line in front.
void main() {
  vec2 corner = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  gl_Position = vec4(corner, 0.0, 1.0);
}
