#include "wire.h"

#include <math.h>
#include <string.h>

#include "pc.h"
#include "profile.h"

namespace wire {

const char *const OBJECT_NAMES[OBJECT_COUNT] = {"cube", "icosahedron", "torus"};

namespace {

// The torus: a tube of radius 0.3 around a circle of radius 0.7, in RINGS
// rings of SIDES vertices; each vertex has an edge along its ring and one
// to the next ring: 400 edges.
const int16_t RINGS = 20;
const int16_t SIDES = 10;

template <typename T> T *Take(int32_t count) {
  return static_cast<T *>(pc::Allocate(static_cast<size_t>(count) * sizeof(T)));
}

bool Allocate(Model &m, int16_t vertices, int16_t edges) {
  m.vertices = vertices;
  m.edges = 0;
  m.vertex = Take<POINT>(vertices);
  m.edge = Take<Edge>(edges);
  return m.vertex != nullptr && m.edge != nullptr;
}

// Joins every pair of vertices whose squared distance lies within 1/64 of
// `length2`.
void JoinAt(Model &m, REAL length2) {
  for (int16_t a = 0; a < m.vertices; ++a)
    for (int16_t b = static_cast<int16_t>(a + 1); b < m.vertices; ++b) {
      REAL d2 = 0;
      for (int k = 0; k < 3; ++k) {
        REAL d = m.vertex[a].v[k] - m.vertex[b].v[k];
        d2 += d * d;
      }
      if (d2 > length2 * (63.0f / 64) && d2 < length2 * (65.0f / 64)) {
        m.edge[m.edges].A = static_cast<uint16_t>(a);
        m.edge[m.edges].B = static_cast<uint16_t>(b);
        ++m.edges;
      }
    }
}

// Eight corners at (+-s, +-s, +-s), s = 1 / sqrt(3): 12 edges of length 2s.
bool Cube(Model &m) {
  if (!Allocate(m, 8, 12)) return false;
  const REAL s = 0.57735027f;
  for (int16_t i = 0; i < 8; ++i)
    m.vertex[i].Set(i & 1 ? s : -s, i & 2 ? s : -s, i & 4 ? s : -s);
  JoinAt(m, 4 * s * s);
  return m.edges == 12;
}

// The twelve vertices (0, +-1, +-g), (+-1, +-g, 0), (+-g, 0, +-1), g the
// golden ratio, scaled to the unit sphere: 30 edges of length 2 before
// scaling.
bool Icosahedron(Model &m) {
  if (!Allocate(m, 12, 30)) return false;
  const REAL one = 0.52573111f;  // 1 / sqrt(1 + g^2)
  const REAL gold = 0.85065081f; // g / sqrt(1 + g^2)
  for (int16_t i = 0; i < 12; ++i) {
    REAL p = i & 1 ? one : -one;
    REAL q = i & 2 ? gold : -gold;
    if (i < 4)
      m.vertex[i].Set(0, p, q);
    else if (i < 8)
      m.vertex[i].Set(p, q, 0);
    else
      m.vertex[i].Set(q, 0, p);
  }
  JoinAt(m, 4 * one * one);
  return m.edges == 30;
}

bool Torus(Model &m) {
  const int16_t n = RINGS * SIDES;
  if (!Allocate(m, n, static_cast<int16_t>(2 * n))) return false;
  const double step = 6.283185307179586;
  for (int16_t r = 0; r < RINGS; ++r) {
    // One rounding a variable (the DOS build stores every variable as
    // written), so that the vertices are the same on every processor.
    double u = step * r;
    u /= RINGS;
    for (int16_t s = 0; s < SIDES; ++s) {
      double v = step * s;
      v /= SIDES;
      double radius = 0.3 * cos(v);
      radius += 0.7;
      double x = radius * cos(u), y = 0.3 * sin(v), z = radius * sin(u);
      m.vertex[r * SIDES + s].Set(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(z));
    }
  }
  for (int16_t r = 0; r < RINGS; ++r)
    for (int16_t s = 0; s < SIDES; ++s) {
      const uint16_t here = static_cast<uint16_t>(r * SIDES + s);
      m.edge[m.edges++] = Edge{here, static_cast<uint16_t>(r * SIDES + (s + 1) % SIDES)};
      m.edge[m.edges++] = Edge{here, static_cast<uint16_t>(((r + 1) % RINGS) * SIDES + s)};
    }
  return true;
}

} // namespace

bool Make(const char *name, Model &out) {
  out = Model();
  out.name = name;
  if (strcmp(name, "cube") == 0) return Cube(out);
  if (strcmp(name, "icosahedron") == 0) return Icosahedron(out);
  if (strcmp(name, "torus") == 0) return Torus(out);
  return false;
}

Pose StartPose() {
  Pose p;
  p.pitch = START_PITCH;
  return p;
}

void Turn(Pose &pose, const Spin &spin) {
  pose.pitch = (pose.pitch + spin.pitch % TURN + TURN) % TURN;
  pose.yaw = (pose.yaw + spin.yaw % TURN + TURN) % TURN;
  pose.roll = (pose.roll + spin.roll % TURN + TURN) % TURN;
}

void Release(Model &m) {
  pc::Release(m.vertex);
  pc::Release(m.edge);
  m.vertex = nullptr;
  m.edge = nullptr;
  m.vertices = m.edges = 0;
}

MATRIX Rotation(const Pose &pose) {
  // Angle units to radians: 2 pi / 4096, one rounding of one product.
  const REAL unit = 0.0015339808f;
  MATRIX pitch, yaw, roll;
  pitch.Pitch(static_cast<REAL>(pose.pitch % TURN) * unit);
  yaw.Yaw(static_cast<REAL>(pose.yaw % TURN) * unit);
  roll.Roll(static_cast<REAL>(pose.roll % TURN) * unit);
  MATRIX turned(yaw, roll);
  return MATRIX(pitch, turned);
}

CAMERA CameraOf(const Pose &pose) {
  CAMERA c;
  // distance / ONE: a power of two, exact.
  c.Position.Set(0, 0, -static_cast<REAL>(pose.distance) * (1.0f / ONE));
  c.Focal = static_cast<REAL>(FOCAL_X);
  return c;
}

int32_t LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  int32_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
  if (dx == 0 || dy == 0 || dx == dy) return (dx > dy ? dx : dy) + 1;
  return 2 * (dx > dy ? dx : dy);
}

bool Frame::Init(const Model &m) {
  Release();
  model = &m;
  if (!scene.Make(m.vertices, 0, 0, 1)) return false;
  for (int16_t i = 0; i < m.vertices; ++i)
    scene.Vertex[i] = m.vertex[i];
  scene.Object[0].Vertices = static_cast<uint16_t>(m.vertices);
  if (!stage.Init(&scene) || !stage.InitMesh()) return false;
  stage.CueRamps = RAMPS;
  return true;
}

void Frame::Release() {
  stage.Release();
  scene.Release();
}

int16_t Frame::Build(const Pose &pose, Line *out) {
  // The object spans the depths distance - 1 to distance + 1: the near
  // side ramp 0, the far side the last ramp.
  stage.CueNear = static_cast<REAL>(pose.distance - ONE) * (1.0f / ONE);
  stage.CueFar = static_cast<REAL>(pose.distance + ONE) * (1.0f / ONE);
  stage.Transform(CameraOf(pose), 0, Rotation(pose));
  stage.ProjectVertices(0);
  wiredemo::profile.Lap(wiredemo::Stage::Rotate);
  const int16_t lines = stage.Lines(0, model->edge, model->edges, out);
  wiredemo::profile.Lap(wiredemo::Stage::Clip);
  return lines;
}

} // namespace wire
