#include "solid.h"

#include "draw.h"
#include "profile.h"

#include <stdio.h>
#include <string.h>

#include "math/extended.h"
#include "math/matrix.h"
#include "math/vector.h"
#include "pc.h"
#include "profile.h"

namespace solid {

namespace {

template <typename T> T *Take(int32_t count) {
  return static_cast<T *>(pc::Allocate(static_cast<size_t>(count) * sizeof(T)));
}

// The light comes from above, left of the camera and behind it (the camera
// looks along +z); the vector points from the faces towards it.
const REAL LIGHT_X = -0.4f, LIGHT_Y = 0.6f, LIGHT_Z = -0.7f;

// The unit normal of corners a, b, c: (b - a) x (c - a), scaled to length 1.
VECTOR Normal(const POINT &a, const POINT &b, const POINT &c) {
  VECTOR n(a, b);
  n.Cross(VECTOR(a, c));
  n.Unit();
  return n;
}

// Stores the face's normal. With away_from_origin, the corners are first
// put in the order whose normal points away from the origin, the centre of
// the cube and the icosahedron; the torus's faces come in that order.
void Orient(Mesh &m, int16_t f, bool away_from_origin) {
  Face &face = m.face[f];
  const POINT *v = m.model->vertex;
  VECTOR n = Normal(v[face.vertex[0]], v[face.vertex[1]], v[face.vertex[2]]);
  if (away_from_origin && n.Dot(VECTOR(v[face.vertex[0]])) < 0) {
    for (int16_t i = 0, j = static_cast<int16_t>(face.corners - 1); i < j; ++i, --j) {
      int16_t swap = face.vertex[i];
      face.vertex[i] = face.vertex[j];
      face.vertex[j] = swap;
    }
    n = Normal(v[face.vertex[0]], v[face.vertex[1]], v[face.vertex[2]]);
  }
  m.normal[f] = n;
}

bool Allocate(Mesh &m, int16_t faces) {
  m.face = Take<Face>(faces);
  m.normal = Take<POINT>(faces);
  m.faces = faces;
  return m.face != nullptr && m.normal != nullptr;
}

// Corners (+-s, +-s, +-s) with bit k of the index the sign of axis k: the
// face of axis k, side `side`, runs round the other two bits.
bool CubeFaces(Mesh &m) {
  if (!Allocate(m, 6)) return false;
  int16_t f = 0;
  for (int16_t k = 0; k < 3; ++k)
    for (int16_t side = 0; side < 2; ++side) {
      const int16_t a = static_cast<int16_t>(1 << ((k + 1) % 3)),
                    b = static_cast<int16_t>(1 << ((k + 2) % 3));
      const int16_t base = static_cast<int16_t>(side << k);
      Face &face = m.face[f];
      face.corners = 4;
      face.vertex[0] = base;
      face.vertex[1] = static_cast<int16_t>(base + a);
      face.vertex[2] = static_cast<int16_t>(base + a + b);
      face.vertex[3] = static_cast<int16_t>(base + b);
      Orient(m, f++, true);
    }
  return true;
}

// Every three vertices joined pairwise by edges.
bool IcosahedronFaces(Mesh &m) {
  if (!Allocate(m, 20)) return false;
  const wire::Model &w = *m.model;
  bool joined[12][12] = {};
  for (int16_t e = 0; e < w.edges; ++e)
    joined[w.edge[e].A][w.edge[e].B] = joined[w.edge[e].B][w.edge[e].A] = true;
  int16_t f = 0;
  for (int16_t a = 0; a < 12; ++a)
    for (int16_t b = static_cast<int16_t>(a + 1); b < 12; ++b)
      for (int16_t c = static_cast<int16_t>(b + 1); c < 12; ++c)
        if (joined[a][b] && joined[b][c] && joined[a][c] && f < 20) {
          m.face[f].corners = 3;
          m.face[f].vertex[0] = a;
          m.face[f].vertex[1] = b;
          m.face[f].vertex[2] = c;
          Orient(m, f++, true);
        }
  return f == 20;
}

// The torus's vertex r * sides + s lies on ring r at angle s round the
// tube; going round the tube, then along the ring, turns outwards.
bool TorusFaces(Mesh &m) {
  const wire::Model &w = *m.model;
  const int16_t sides = 10, rings = static_cast<int16_t>(w.vertices / sides);
  if (rings * sides != w.vertices || !Allocate(m, w.vertices)) return false;
  for (int16_t r = 0; r < rings; ++r)
    for (int16_t s = 0; s < sides; ++s) {
      const int16_t next_s = static_cast<int16_t>((s + 1) % sides);
      const int16_t next_r = static_cast<int16_t>((r + 1) % rings);
      Face &face = m.face[r * sides + s];
      face.corners = 4;
      face.vertex[0] = static_cast<int16_t>(r * sides + s);
      face.vertex[1] = static_cast<int16_t>(r * sides + next_s);
      face.vertex[2] = static_cast<int16_t>(next_r * sides + next_s);
      face.vertex[3] = static_cast<int16_t>(next_r * sides + s);
      Orient(m, static_cast<int16_t>(r * sides + s), false);
    }
  return true;
}

// The texel coordinates of a face's corners: a square's corners are the
// map's; a triangle's, two corners and the middle of the opposite side.
// For SIZE, then LARGE.
const INTPOINT SQUARE_TEXELS[2][4] = {{{0, 0}, {SIZE, 0}, {SIZE, SIZE}, {0, SIZE}},
                                      {{0, 0}, {LARGE, 0}, {LARGE, LARGE}, {0, LARGE}}};
const INTPOINT TRIANGLE_TEXELS[2][3] = {{{0, SIZE}, {SIZE / 2, 0}, {SIZE, SIZE}},
                                        {{0, LARGE}, {LARGE / 2, 0}, {LARGE, LARGE}}};

} // namespace

void MakeTexture(uint8_t *texels, int16_t size) {
  for (int32_t v = 0; v < size; ++v)
    for (int32_t u = 0; u < size; ++u) {
      Ramp r;
      if (u < FRAME || v < FRAME || u >= size - FRAME || v >= size - FRAME)
        r = BORDER;
      else
        r = ((u - FRAME) / SQUARE + (v - FRAME) / SQUARE) % 2 == 0 ? LIGHT : DARK;
      texels[v * size + u] = static_cast<uint8_t>(RampBase(r));
    }
}

bool MakeMesh(const wire::Model &model, Mesh &out) {
  out = Mesh();
  out.model = &model;
  if (model.name == nullptr) return false;
  if (strcmp(model.name, "cube") == 0) return CubeFaces(out);
  if (strcmp(model.name, "icosahedron") == 0) return IcosahedronFaces(out);
  if (strcmp(model.name, "torus") == 0) return TorusFaces(out);
  return false;
}

const INTPOINT *TexelsOf(const Polygon &p, int16_t size) {
  const int16_t which = size == LARGE ? 1 : 0;
  return p.corners == 4 ? SQUARE_TEXELS[which] : TRIANGLE_TEXELS[which];
}

void Release(Mesh &m) {
  pc::Release(m.face);
  pc::Release(m.normal);
  m.face = nullptr;
  m.normal = nullptr;
  m.faces = 0;
}

void Frame::Release() {
  stage.Release();
  scene.Release();
}

bool Frame::Init(const Mesh &m, int16_t texture) {
  Release();
  mesh = &m;
  const wire::Model &model = *m.model;
  int16_t corners = 0;
  for (int16_t f = 0; f < m.faces; ++f)
    corners = static_cast<int16_t>(corners + m.face[f].corners);
  if (!scene.Make(model.vertices, m.faces, corners, 1)) return false;
  for (int16_t i = 0; i < model.vertices; ++i)
    scene.Vertex[i] = model.vertex[i];
  Polygon shape{};
  int16_t first = 0;
  for (int16_t f = 0; f < m.faces; ++f) {
    const Face &face = m.face[f];
    shape.corners = face.corners;
    const INTPOINT *texels = TexelsOf(shape, texture);
    scene.Face[f] = ::FACE{static_cast<uint8_t>(face.corners), 0, -1, static_cast<uint16_t>(first)};
    for (int16_t c = 0; c < face.corners; ++c)
      scene.Corner[first + c] = CORNER{static_cast<uint16_t>(face.vertex[c]), texels[c].x, texels[c].y};
    scene.Normal[f] = m.normal[f];
    first = static_cast<int16_t>(first + face.corners);
  }
  OBJECT &o = scene.Object[0];
  o.Faces = static_cast<uint16_t>(m.faces);
  o.Vertices = static_cast<uint16_t>(model.vertices);
  if (!stage.Init(&scene) || !stage.InitMesh()) return false;
  // The light comes from above, left of the camera and behind it (the
  // camera looks along +z, and does not turn); towards it, unit length.
  VECTOR light(LIGHT_X, LIGHT_Y, LIGHT_Z);
  light.Unit();
  stage.Light = light;
  return true;
}

int16_t Frame::Build(const wire::Pose &pose, Polygon *out) {
  const MATRIX turn = wire::Rotation(pose);
  stage.Transform(wire::CameraOf(pose), 0, turn);
  stage.ProjectVertices(0);
  wiredemo::profile.Lap(wiredemo::Stage::Rotate);

  // The light in the object's own coordinates (the turn's transpose undoes
  // it): a face's light is then the Dot of its own normal with it.
  VECTOR light;
  const VECTOR &towards = stage.Light;
  for (int16_t c = 0; c < 3; ++c)
    light.v[c] = ToReal(static_cast<pc::EXTENDED>(turn.v[0][c]) * towards.v[0] +
                        static_cast<pc::EXTENDED>(turn.v[1][c]) * towards.v[1] +
                        static_cast<pc::EXTENDED>(turn.v[2][c]) * towards.v[2]);

  // The faces that face the camera, far to near (equal depths keep the
  // faces' order).
  const int16_t listed = stage.Sort();
  int16_t count = 0;
  for (int16_t i = 0; i < listed; ++i) {
    const int16_t f = stage.List[i].Face;
    Polygon &p = out[count];
    p.corners = stage.Corners(f, 0, p.point, p.texel);
    if (p.corners < 3) continue;
    p.depth = stage.List[i].Depth;
    // Lit head-on: level 0; at a right angle to the light or turned from
    // it: three quarters of the way down; a little ambient light remains.
    const int32_t lit = static_cast<int32_t>(VECTOR(scene.Normal[f]).Dot(light) * 16.0f); // -16 to 16
    const int32_t level = (16 - (lit < 0 ? 0 : lit)) * 3 / 4;
    p.level = static_cast<int16_t>(level > LEVELS - 1 ? LEVELS - 1 : level);
    ++count;
  }
  wiredemo::profile.Lap(wiredemo::Stage::Sort);
  return count;
}

void Draw(GRAPHICSMODE &mode, const Polygon *polygons, int16_t count, const TEXTUREMAP *map) {
  for (int16_t i = 0; i < count; ++i) {
    const Polygon &p = polygons[i];
    if (map)
      mode.TexPolygonPlanes(p.corners, p.point, p.texel, map, p.level, 0, 0);
    else
      mode.RenderPolygon(p.corners, p.point, static_cast<uint8_t>(RampBase(FACE) + p.level));
  }
}

void Rows(const Polygon *polygons, int16_t count, int16_t &top, int16_t &bottom) {
  top = wire::HEIGHT;
  bottom = -1;
  for (int16_t i = 0; i < count; ++i)
    for (int16_t c = 0; c < polygons[i].corners; ++c) {
      const int16_t y = polygons[i].point[c].y;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  if (top < 0) top = 0;
  if (bottom > wire::HEIGHT - 1) bottom = wire::HEIGHT - 1;
}

void FpsText(int32_t frames, uint32_t clocks, char *text, int16_t room) {
  // Tenths of a frame a second, to the nearest; at most 9999.9.
  if (clocks == 0) clocks = 1;
  if (frames < 0) frames = 0;
  const double tenths = frames * (pc::FINE_HZ * 10.0) / clocks + 0.5;
  const int32_t t = tenths < 99999.0 ? static_cast<int32_t>(tenths) : 99999;
  snprintf(text, static_cast<size_t>(room), "%4d.%d fps", static_cast<int>(t / 10),
           static_cast<int>(t % 10));
}

void View::Release() {
  frame.Release();
  solid::Release(mesh);
  pc::Release(polygons);
  pc::Release(texels);
  polygons = nullptr;
  texels = nullptr;
  map = {0, 0, nullptr};
}

bool View::Init(const wire::Model &model, int16_t texture) {
  Release();
  static const int16_t PEAK[RAMPS][3] = {{63, 40, 12}, {60, 60, 56}, {10, 24, 56}, {56, 12, 8}};
  for (int16_t r = 0; r < RAMPS; ++r)
    ramp[r].Set(RampBase(static_cast<Ramp>(r)), LEVELS, 4, PEAK[r][0], PEAK[r][1], PEAK[r][2]);
  const int16_t size = texture == LARGE ? LARGE : SIZE;
  if (!MakeMesh(model, mesh) || !frame.Init(mesh, size)) return false;
  polygons = Take<Polygon>(mesh.faces);
  texels = Take<uint8_t>(static_cast<int32_t>(size) * size);
  if (polygons == nullptr || texels == nullptr) return false;
  MakeTexture(texels, size);
  map = {static_cast<uint16_t>(size), static_cast<uint16_t>(size), texels};
  return true;
}

void View::Forget() { whole[0] = whole[1] = true; }

void View::Show(GRAPHICSMODE &mode, const wire::Pose &pose, bool textured, const char *text) {
  const int16_t page = static_cast<int16_t>(mode.Page & 1);
  if (whole[page]) {
    mode.Clear(0);
    whole[page] = false;
  } else if (top[page] <= bottom[page]) {
    wire::ClearRows(mode, top[page], bottom[page]);
  }
  wiredemo::profile.Lap(wiredemo::Stage::Erase);
  const int16_t count = frame.Build(pose, polygons);
  Draw(mode, polygons, count, textured ? &map : nullptr);
  Rows(polygons, count, top[page], bottom[page]);
  if (text) mode.OutText(0, 0, text, TEXT_COLOUR, TEXT_BACKGROUND);
  wiredemo::profile.Lap(wiredemo::Stage::Draw);
}

} // namespace solid
