// The frame of a scene: transform, order, then clip, project, shade and
// draw each face (see stage.h).
#include "stage/stage.h"

#include "colour/colour.h"
#include "math/extended.h"

namespace {

typedef pc::EXTENDED X;

// Angle units: 4096 a turn.
const REAL RADIANS_PER_UNIT = 6.283185307179586f / 4096;

// Rounds to the nearest whole number, halves away from zero.
int32_t Nearest(X v) {
  return v >= X(0) ? static_cast<int32_t>(v + X(0.5)) : -static_cast<int32_t>(X(0.5) - v);
}

template <class T> T *Take(int32_t Count) {
  return static_cast<T *>(pc::Allocate(static_cast<size_t>(Count > 0 ? Count : 1) * sizeof(T)));
}

X Dot(const POINT &a, const POINT &b) {
  return X(a.v[0]) * b.v[0] + X(a.v[1]) * b.v[1] + X(a.v[2]) * b.v[2];
}

} // namespace

void SortByDepth(STAGE::DRAW *List, int16_t Count) {
  // Insertion: the order changes little from one frame to the next.
  for (int16_t i = 1; i < Count; ++i) {
    const STAGE::DRAW Item = List[i];
    int16_t j = i;
    for (; j > 0 && List[j - 1].Depth < Item.Depth; --j)
      List[j] = List[j - 1];
    List[j] = Item;
  }
}

bool STAGE::Init(const SCENE *pScene) {
  Release();
  Scene = pScene;
  Viewed = Take<POINT>(Scene->Vertices);
  List = Take<DRAW>(Scene->Faces);
  Spare = Take<DRAW>(Scene->Faces);
  Turn = Take<MATRIX>(Scene->Objects);
  Eye = Take<POINT>(Scene->Objects);
  Movers = Take<int16_t>(Scene->Objects);
  if (!Viewed || !List || !Spare || !Turn || !Eye || !Movers) {
    Release();
    return false;
  }
  for (int16_t k = 0; k < Scene->Objects; ++k)
    Turn[k].Identity();
  return true;
}

void STAGE::Release() {
  pc::Release(Viewed);
  pc::Release(List);
  pc::Release(Spare);
  pc::Release(Turn);
  pc::Release(Eye);
  pc::Release(Movers);
  pc::Release(Spot);
  pc::Release(Cues);
  pc::Release(Centre);
  pc::Release(Extent);
  Extent = nullptr;
  Spot = nullptr;
  Cues = nullptr;
  Centre = nullptr;
  Viewed = nullptr;
  List = Spare = nullptr;
  Turn = nullptr;
  Eye = nullptr;
  Movers = nullptr;
  Listed = 0;
}

void STAGE::LoadPalette() const {
  COLOUR Ramp;
  for (int16_t r = 0; r < Scene->Ramps; ++r)
    Ramp.Set(static_cast<int16_t>(STAGE_FIRST_REGISTER + r * STAGE_LEVELS), STAGE_LEVELS, 4,
             Scene->Ramp[r].Red, Scene->Ramp[r].Green, Scene->Ramp[r].Blue);
}

void STAGE::Advance() {
  for (int16_t k = 1; k < Scene->Objects; ++k) {
    OBJECT &o = Scene->Object[k];
    o.Angle = static_cast<int16_t>((o.Angle + o.Spin) & 4095);
  }
}

// Object k's vertices p go to V Turn p + V (Place - C), done by one
// Multiply as (V Turn) (p - Eye) with Eye = Turn^T (C - Place), the camera
// in the object's own coordinates (which the facing test wants too).
void STAGE::Transform(const CAMERA &Camera) { TransformWith(Camera, -1, nullptr); }

void STAGE::Transform(const CAMERA &Camera, int16_t Posed, const MATRIX &Rotation) {
  TransformWith(Camera, Posed, &Rotation);
}

void STAGE::TransformWith(const CAMERA &Camera, int16_t Posed, const MATRIX *Rotation) {
  Focal = Camera.Focal;
  // A camera that does not turn views through the identity: the products
  // with it are left out (they would give the same elements, but for the
  // sign of a zero).
  const bool Turned = Camera.Yaw != 0 || Camera.Pitch != 0;
  const MATRIX View = Turned ? Camera.View() : MATRIX();
  for (int16_t k = 0; k < Scene->Objects; ++k) {
    const OBJECT &o = Scene->Object[k];
    MATRIX &t = Turn[k];
    t.Identity();
    if (k == Posed) {
      for (int16_t r = 0; r < 3; ++r)
        for (int16_t c = 0; c < 3; ++c)
          t.v[r][c] = Rotation->v[r][c]; // the block that Multiply reads
    } else if (k > 0) {
      t.Yaw(ToReal(X(o.Angle) * X(RADIANS_PER_UNIT)));
    }
    MATRIX Back;
    for (int16_t r = 0; r < 3; ++r)
      for (int16_t c = 0; c < 3; ++c)
        Back.v[r][c] = t.v[c][r];
    const POINT Place = k > 0 ? o.Place : POINT(0, 0, 0);
    Back.Multiply(1, &Camera.Position, &Eye[k], Place);
    const MATRIX Whole = Turned ? MATRIX(View, t) : t;
    Whole.Multiply(static_cast<int16_t>(o.Vertices), Scene->Vertex + o.FirstVertex,
                   Viewed + o.FirstVertex, Eye[k]);
    if (Centre) {
      const POINT Origin(0, 0, 0);
      Whole.Multiply(1, &Origin, &Centre[k], Eye[k]);
    }
  }
}

bool STAGE::Facing(int16_t f, int16_t k, const POINT &From) const {
  const FACE &Face = Scene->Face[f];
  const POINT &v0 = Scene->Vertex[Scene->Object[k].FirstVertex + Scene->Corner[Face.First].Vertex];
  const POINT &n = Scene->Normal[f];
  const X Side = X(n.v[0]) * (X(v0.v[0]) - From.v[0]) + X(n.v[1]) * (X(v0.v[1]) - From.v[1]) +
                 X(n.v[2]) * (X(v0.v[2]) - From.v[2]);
  return Side < X(0);
}

// The sum of the corners' depths over their count, in 1/256 of a unit.
int32_t STAGE::MeanDepth(int16_t f, int16_t k) const {
  const FACE &Face = Scene->Face[f];
  X Sum = 0;
  for (int16_t c = 0; c < Face.Corners; ++c)
    Sum += Viewed[Scene->Object[k].FirstVertex + Scene->Corner[Face.First + c].Vertex].v[2];
  return static_cast<int32_t>(Sum * X(256) / X(Face.Corners));
}

void STAGE::AddMovers(const int16_t *Which, int16_t Count) {
  int16_t n = 0;
  for (int16_t i = 0; i < Count; ++i) {
    const int16_t k = Which[i];
    const OBJECT &o = Scene->Object[k];
    for (int16_t f = static_cast<int16_t>(o.First); f < o.First + o.Faces; ++f)
      if (Facing(f, k, Eye[k])) Spare[n++] = {f, k, MeanDepth(f, k)};
  }
  SortByDepth(Spare, n);
  for (int16_t i = 0; i < n; ++i)
    List[Listed++] = Spare[i];
}

// Back to front: the far side of the node's plane, its own faces, the near
// side. The moving objects go down the side their centre lies on and are
// listed at the empty subtree they reach.
void STAGE::Walk(int16_t Node, int16_t *Which, int16_t Count) {
  if (Node < 0) {
    AddMovers(Which, Count);
    return;
  }
  const NODE &n = Scene->Node[Node];
  int16_t Ahead = 0;
  for (int16_t i = 0; i < Count; ++i)
    if (Dot(n.Normal, Scene->Object[Which[i]].Place) > X(n.Distance)) {
      const int16_t Swap = Which[Ahead];
      Which[Ahead++] = Which[i];
      Which[i] = Swap;
    }
  const bool InFront = Dot(n.Normal, Eye[0]) > X(n.Distance);
  const int16_t Far = InFront ? n.Back : n.Front, Near = InFront ? n.Front : n.Back;
  int16_t *FarSet = InFront ? Which + Ahead : Which;
  int16_t *NearSet = InFront ? Which : Which + Ahead;
  const int16_t FarCount = static_cast<int16_t>(InFront ? Count - Ahead : Ahead);
  Walk(Far, FarSet, FarCount);
  for (int16_t f = static_cast<int16_t>(n.First); f < n.First + n.Count; ++f)
    if (Facing(f, 0, Eye[0])) List[Listed++] = {f, 0, 0};
  Walk(Near, NearSet, static_cast<int16_t>(Count - FarCount));
}

int16_t STAGE::Order(const CAMERA &) {
  Listed = 0;
  if (Ordering == ORDER::Tree && Scene->Nodes > 0) {
    int16_t Count = 0;
    for (int16_t k = 1; k < Scene->Objects; ++k)
      Movers[Count++] = k;
    Walk(0, Movers, Count);
    return Listed;
  }
  for (int16_t k = 0; k < Scene->Objects; ++k) {
    const OBJECT &o = Scene->Object[k];
    for (int16_t f = static_cast<int16_t>(o.First); f < o.First + o.Faces; ++f)
      if (Facing(f, k, Eye[k])) List[Listed++] = {f, k, MeanDepth(f, k)};
  }
  SortByDepth(List, Listed);
  return Listed;
}

int16_t STAGE::Sort() {
  Listed = 0;
  for (int16_t k = 0; k < Scene->Objects; ++k) {
    const OBJECT &o = Scene->Object[k];
    for (int16_t f = static_cast<int16_t>(o.First); f < o.First + o.Faces; ++f)
      if (Facing(f, k, Eye[k])) List[Listed++] = {f, k, MeanDepth(f, k)};
  }
  SortByDepth(List, Listed, Spare);
  return Listed;
}

void STAGE::Outline(int16_t f, int16_t k, OUTLINE &Result) {
  const FACE &Face = Scene->Face[f];
  const OBJECT &o = Scene->Object[k];
  // The light on the face: ambient, and the Dot of its normal (turned as its
  // object is) with the light's direction.
  POINT Normal;
  Turn[k].Multiply(1, &Scene->Normal[f], &Normal);
  X Lit = Dot(Normal, Light);
  if (Lit < X(0)) Lit = 0;
  if (Lit > X(1)) Lit = 1;
  const X Intensity = X(Ambient) + (X(1) - X(Ambient)) * Lit;
  const X Darkest = X(16 * (STAGE_LEVELS - 1));
  const bool Shaded = Shading == SHADING::Gouraud ||
                      (Shading == SHADING::Textured && Face.Texture < 0);
  CLIPVERTEX In[STAGE_CLIPPED];
  CLIPVERTEX *Out = Result.Clipped;
  for (int16_t c = 0; c < Face.Corners; ++c) {
    const CORNER &Corner = Scene->Corner[Face.First + c];
    const POINT &p = Viewed[o.FirstVertex + Corner.Vertex];
    CLIPVERTEX &v = In[c];
    v.x = p.v[0];
    v.y = p.v[1];
    v.z = p.v[2];
    v.u = Corner.U;
    v.v = Corner.V;
    X Here = Intensity;
    if (Shaded) {
      const X z = p.v[2] > 0 ? X(p.v[2]) : X(0);
      Here = Intensity / (X(1) + z / X(Reach));
    }
    v.Level = ToReal((X(1) - Here) * Darkest);
  }
  Clock.Lap(STEP::Shade);
  const int16_t n = ClipToView(In, Face.Corners, Out);
  Clock.Lap(STEP::Clip);
  Result.Corners = n;
  Result.Base = static_cast<uint8_t>(STAGE_FIRST_REGISTER + Face.Ramp * STAGE_LEVELS);
  Result.Shade = static_cast<int16_t>((X(1) - Intensity) * X(STAGE_LEVELS - 1));
  if (n < 3) return;
  INTPOINT *Points = Result.Points, *Texels = Result.Texels;
  int16_t *Levels = Result.Levels;
  for (int16_t i = 0; i < n; ++i) {
    const X z = Out[i].z;
    Points[i].x = static_cast<int16_t>(Nearest(X(160) + X(Focal) * Out[i].x / z));
    Points[i].y = static_cast<int16_t>(Nearest(X(200) - X(Focal) * X(5) / X(3) * Out[i].y / z));
    Texels[i].x = static_cast<int16_t>(Nearest(Out[i].u));
    Texels[i].y = static_cast<int16_t>(Nearest(Out[i].v));
    Levels[i] = static_cast<int16_t>(Nearest(Out[i].Level));
  }
  Clock.Lap(STEP::Project);
}

void STAGE::DrawFace(GRAPHICSMODE &Mode, int16_t f, int16_t k) {
  OUTLINE Face;
  Outline(f, k, Face);
  const int16_t n = Face.Corners;
  if (n < 3) return;
  const int16_t Texture = Scene->Face[f].Texture;
  const CLIPVERTEX *Out = Face.Clipped;
  const INTPOINT *Points = Face.Points, *Texels = Face.Texels;
  const uint8_t Base = Face.Base;
  const int16_t Shade = Face.Shade;
  const bool Shaded = Shading == SHADING::Gouraud || (Shading == SHADING::Textured && Texture < 0);
  if (Shading == SHADING::Textured && Texture >= 0) {
    const TEXTUREMAP *Map = &Scene->Texture[Texture];
    X Near = Out[0].z, Far = Out[0].z;
    for (int16_t i = 1; i < n; ++i) {
      if (X(Out[i].z) < Near) Near = Out[i].z;
      if (X(Out[i].z) > Far) Far = Out[i].z;
    }
    if (PerspectiveRun > 0 && Far > Near * X(PerspectiveRatio)) {
      REAL W[STAGE_CLIPPED];
      for (int16_t i = 0; i < n; ++i)
        W[i] = ToReal(X(1) / X(Out[i].z));
      Mode.RenderPerspective(n, Points, Texels, W, Map, Shade, PerspectiveRun);
      Clock.Lap(STEP::Perspective);
    } else {
      Mode.TexPolygonPlanes(n, Points, Texels, Map, Shade, 0, 0);
      Clock.Lap(STEP::Affine);
    }
  } else if (Shaded) {
    Mode.RenderShaded(n, Points, Face.Levels, Base, STAGE_LEVELS);
    Clock.Lap(STEP::Shaded);
  } else {
    Mode.RenderPolygon(n, Points, static_cast<uint8_t>(Base + Shade));
    Clock.Lap(STEP::Draw);
  }
}

int16_t STAGE::Show(GRAPHICSMODE &Mode, const CAMERA &Camera) {
  Transform(Camera);
  Clock.Lap(STEP::Transform);
  Order(Camera);
  Clock.Lap(STEP::Order);
  Mode.Clear(0);
  Clock.Lap(STEP::Clear);
  for (int16_t i = 0; i < Listed; ++i)
    DrawFace(Mode, List[i].Face, List[i].Object);
  return Listed;
}
