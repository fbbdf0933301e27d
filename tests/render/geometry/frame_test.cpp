// Scene-graph frames: world composition down the tree, animation controllers, and who
// deletes what.
#include <gtest/gtest.h>

#include "render/DS_Frame.h"

namespace {

D3DXMATRIX Translation(float x, float y, float z) {
  D3DXMATRIX m;
  D3DXMatrixTranslation(&m, x, y, z);
  return m;
}
D3DXMATRIX Scaling(float s) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, s, s, s);
  return m;
}
// TransformCoord divides by w, so the checks read points in ordinary 3D coordinates.
D3DXVECTOR3 Apply(const D3DXMATRIX& m, D3DXVECTOR3 p) {
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &p, &m);
  return out;
}

// Writes a fixed world and counts its calls and its destruction.
struct Recorder : DS_AnimationBase {
  // deleted points outside the recorder so its destruction can be counted after the owning frame
  // is gone.
  Recorder(int* deleted, D3DXMATRIX m) : deleted(deleted), matrix(m) {}
  ~Recorder() override { ++*deleted; }
  void Animate(DS_Frame* frame) override {
    ++calls;
    animated = frame;
    // Overwrites world outright; the frame still combines the result with its parent, as the
    // controller test shows.
    frame->world = matrix;
  }
  int* deleted;
  D3DXMATRIX matrix;
  int calls = 0;
  DS_Frame* animated = nullptr;
};

TEST(FrameTest, NewFrameHasIdentityMatricesAndNoBounds) {
  DS_Frame f;
  D3DXMATRIX id;
  D3DXMatrixIdentity(&id);
  EXPECT_EQ(f.world, id);
  EXPECT_EQ(f.base, id);
  EXPECT_EQ(f.controller, nullptr);
  EXPECT_TRUE(f.frontFirst);
  for (float b : f.bounds) EXPECT_EQ(b, 0.0f);
}

TEST(FrameTest, WorldComposesOwnMatrixBeforeParentDownTheTree) {
  DS_Frame root, child, grandchild;
  root.base = Translation(1, 0, 0);
  child.base = Scaling(2);
  grandchild.base = Translation(0, 5, 0);
  root.children = {&child};
  child.children = {&grandchild};

  // A null parent makes the root's world equal to its own base; children are updated from it.
  root.UpdateWorld(nullptr);
  EXPECT_EQ(root.world, root.base);
  // Scale first, then the parent's translation: (1,0,0) -> (2,0,0) -> (3,0,0).
  D3DXVECTOR3 p = Apply(child.world, {1, 0, 0});
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, 0);
  // The grandchild's own translation is scaled by its ancestors: (0,0,0) -> (0,5,0)
  // -> (0,10,0) -> (1,10,0).
  p = Apply(grandchild.world, {0, 0, 0});
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 10);
}

TEST(FrameTest, ControllerReplacesBaseAndIsStillCombinedWithParent) {
  int deleted = 0;
  DS_Frame parent, frame;
  parent.base = Translation(0, 0, 7);
  parent.children = {&frame};
  frame.base = Scaling(100);  // ignored while a controller drives the frame
  auto* c = new Recorder(&deleted, Translation(1, 2, 3));
  frame.SetController(c);

  // Updating from the parent reaches the child and calls its controller exactly once.
  parent.UpdateWorld(nullptr);
  EXPECT_EQ(c->calls, 1);
  EXPECT_EQ(c->animated, &frame);
  D3DXVECTOR3 p = Apply(frame.world, {0, 0, 0});
  EXPECT_FLOAT_EQ(p.x, 1);
  EXPECT_FLOAT_EQ(p.y, 2);
  // z is 3 from the controller plus 7 from the parent; x and y come out 1 and 2, so the base
  // scaling by 100 was not applied.
  EXPECT_FLOAT_EQ(p.z, 10);

  c->SetScalar(0.25f);
  EXPECT_EQ(c->scalar, 0.25f);
}

TEST(FrameTest, FrameDeletesItsControllerButNotItsChildren) {
  int deleted = 0;
  DS_Frame child;
  {
    DS_Frame frame;
    // The frame takes ownership of the controller passed to SetController.
    frame.SetController(new Recorder(&deleted, D3DXMATRIX()));
    frame.children = {&child};
  }
  // Only the controller's destructor ran; child is a stack frame the frame merely pointed to.
  EXPECT_EQ(deleted, 1);
  child.UpdateWorld(nullptr);  // still alive
}

TEST(FrameTest, DestroyTreeDeletesDirectChildrenAndTheirControllersOnly) {
  int deleted = 0;
  DS_Frame root;
  auto* grandchild = new DS_Frame;
  auto* a = new DS_Frame;
  auto* b = new DS_Frame;
  a->SetController(new Recorder(&deleted, D3DXMATRIX()));
  b->SetController(new Recorder(&deleted, D3DXMATRIX()));
  a->children = {grandchild};
  // The null entry among the children is skipped rather than dereferenced.
  root.children = {a, nullptr, b};
  root.SetController(new Recorder(&deleted, D3DXMATRIX()));

  root.DestroyTree();
  // Three deletions: the root's controller and those of a and b; the grandchild has none and stays
  // alive.
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(root.controller, nullptr);
  grandchild->UpdateWorld(nullptr);  // not deleted
  delete grandchild;
}

TEST(FrameTest, CopiesShareChildrenButNeverAController) {
  int deleted = 0;
  DS_Frame child;
  {
    DS_Frame frame;
    frame.base = Translation(4, 0, 0);
    frame.bounds[0] = 2.5f;
    frame.frontFirst = false;
    frame.children = {&child};
    frame.SetController(new Recorder(&deleted, D3DXMATRIX()));
    DS_Frame copy(frame);
    DS_Frame assigned;
    assigned = frame;
    for (const DS_Frame* f : {&copy, &assigned}) {
      EXPECT_EQ(f->base, frame.base);
      EXPECT_EQ(f->bounds[0], 2.5f);
      EXPECT_FALSE(f->frontFirst);
      EXPECT_EQ(f->children, frame.children);
      // Neither the copy nor the assigned frame takes the controller, so it is deleted once.
      EXPECT_EQ(f->controller, nullptr);
    }
  }
  EXPECT_EQ(deleted, 1);  // once, by its owner
}

}  // namespace
