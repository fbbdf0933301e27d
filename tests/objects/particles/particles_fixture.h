// A particle kind for tests that records what the render object asks of it, and a view
// with a resource manager whose pictures the tests place directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "document/DS_DocResManager.h"
#include "objects/particles/DS_ParticleSystemCtrl.h"
#include "objects/particles/Particle.h"
#include "platform/win32/crt.h"
#include "render/ViewMetrics.h"
#include "tests/slides/light/light_fixture.h"

namespace particletest {

// Places particle k at (10 k, 20) and moves every particle down by one step per Update.
class TestKind : public DS_ParticleSystemCtrl {
 public:
  TestKind() = default;
  TestKind(const TestKind&) = default;
  DS_ParticleSystemCtrl* Clone() const override { return new TestKind(*this); }
  void InitParticle(ParticleRecord& p) override {
    p.position = D3DXVECTOR3(10.0f * static_cast<float>(inits), 20.0f, 0.0f);
    ++inits;
  }
  void UpdateParticle(ParticleRecord& p) override {
    p.position.y += step;
    ++updates;
  }
  int inits = 0;
  int updates = 0;
};

// A 1024 x 768 view and a resource manager made current for one test.
class ParticleEnv {
 public:
  ParticleEnv() {
    metrics_.viewWidth = 1024;
    metrics_.viewHeight = 768;
    UseViewMetrics(&metrics_);
    previous_ = CurrentResourceManager;
    manager_ = std::make_unique<DS_DocResManager>();
    CurrentResourceManager = manager_.get();
    ResetRandForTesting();
  }
  ~ParticleEnv() {
    CurrentResourceManager = previous_;
    manager_.reset();
    UseViewMetrics(nullptr);
  }

  // The picture that link names: w x h, the given frames (null slots allowed) and
  // durations.
  TextureSet& Picture(const FileKey& key, int w, int h, std::size_t frames = 1) {
    TextureSet& set = manager_->maps().textureSets[key];
    set.frames.resize(frames);
    set.width = w;
    set.height = h;
    set.aspect = static_cast<float>(h) / static_cast<float>(w);
    return set;
  }

  DS_DocResManager& manager() { return *manager_; }

 private:
  ViewMetrics metrics_;
  std::unique_ptr<DS_DocResManager> manager_;
  DS_DocResManager* previous_ = nullptr;
};

// A 2D light on a real device with a particle environment whose view the light's view
// record replaces: the light's picture is then the view.
class ParticleLightTest : public lighttest::LightTest {
 protected:
  void SetUp() override {
    LightTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    env_ = std::make_unique<ParticleEnv>();
    UseViewMetrics(&metrics_);
  }
  void TearDown() override {
    env_.reset();
    LightTest::TearDown();
  }
  std::unique_ptr<ParticleEnv> env_;
};

}  // namespace particletest
