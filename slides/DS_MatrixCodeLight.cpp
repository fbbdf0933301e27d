/*
 * Implements the glyph-rain light: it reads and writes its record, builds the rain, the sprite
 * batch and the optional luminance map from its settings and the current view, and rewrites every
 * sprite each frame before drawing the batch. LoadResources counts the glyphs in the strip and
 * builds rain and batch; layout and picture changes rebuild them for the new view.
 * RenderBackground first calls UpdateCode, which steps the rain and fills the batch, then draws
 * the picture or black and the batch with alpha blending. Rain and batch both read the shared
 * ViewMetrics, so both are rebuilt together whenever the view changes.
 */
#include "slides/DS_MatrixCodeLight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "document/DS_DocResManager.h"
#include "document/DS_IOF_Virtual.h"
#include "document/MediaParamIO.h"
#include "document/TextureSet.h"
#include "platform/win32/crt.h"
#include "render/CurrentDevice.h"
#include "render/ResourceTextures.h"
#include "render/ScreenViewMapping.h"
#include "render/TextureInfo.h"
#include "render/ViewMetrics.h"
#include "document/RecordHeader.h"

DS_MatrixCodeLight::DS_MatrixCodeLight() {
  // The default glyph strip; a record before version 2 carries no strip link, so it keeps this
  // key.
  glyphImage.SetKeyRaw(FileKey{u"common_res.dll", kGlyphImageId});
}

DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

// Record -----------------------------------------------------------------------------------

bool DS_MatrixCodeLight::ReadFields(DS_IOF_Virtual& stream, std::int32_t version) {
  ReadParamRaw(stream, cellSize);
  ReadParamRaw(stream, density);
  ReadParamRaw(stream, shuffleCount);
  ReadParamRaw(stream, flicker);
  ReadParamRaw(stream, backgroundMode);
  ReadParamRaw(stream, columnStyle);
  ReadParamRaw(stream, glyphColour);
  ReadParamRaw(stream, headColour);
  ReadParamNotify(stream, glyphTransparency);
  // Older records leave glyphImage at the key set by the constructor.
  if (version > 1) DS_FileLink3::Read(stream, glyphImage);
  // The base part comes after the own fields, the same order in which Write calls the inherited
  // WriteRecord; records carry no lengths, so the two orders must match field for field.
  DS_2D_Light::ReadRecord(stream, *this);
  return true;
}

void DS_MatrixCodeLight::Write(DS_IOF_Virtual& stream) const {
  WriteRecordHeader(stream, u"DS_MatrixCodeLight", kVersion);
  stream.WriteUInt(cellSize.Get());
  stream.WriteUInt(density.Get());
  stream.WriteUInt(shuffleCount.Get());
  stream.WriteULong(static_cast<std::uint32_t>(flicker.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(backgroundMode.Get()));
  stream.WriteULong(static_cast<std::uint32_t>(columnStyle.Get()));
  stream.WriteInt(static_cast<std::int32_t>(glyphColour.Get()));
  stream.WriteInt(static_cast<std::int32_t>(headColour.Get()));
  stream.WriteUInt(glyphTransparency.Get());
  // Registers the strip with the resource manager, when there is one, before its link is written.
  if (CurrentResourceManager) CurrentResourceManager->RegisterImageForSave(glyphImage);
  DS_FileLink3::Write(stream, glyphImage);
  WriteRecord(stream);
}

// Resources and view --------------------------------------------------------------------------

void DS_MatrixCodeLight::LoadResources() {
  DS_2D_Light::LoadResources();
  SetViewSize(1, 1);

  TextureInfo strip;
  // Only the first texture of the glyph image is used; without a resource manager the strip keeps
  // its default.
  if (CurrentResourceManager) TextureInfo::FromFirst(CurrentResourceManager->GetImageTextures(glyphImage), strip);
  // A strip without a width has no bands to count; it then holds one glyph.
  rainSettings.glyphCount = strip.width > 0 ? static_cast<int>(strip.height / strip.width) + 2 : 1;
  glyphBatch.SetTexture(strip.texture.Get());

  // Cell size 0 becomes 1, and the upper bound keeps the int cast from turning negative.
  rainSettings.cell = static_cast<int>(std::clamp(cellSize.Get(), 1u, 0x7FFFFFFFu));
  RecreateRain();
  ResizeBatch();
  // Density is held within 1..100: 0 becomes 1, 250 becomes 100.
  rainSettings.density = static_cast<int>(std::clamp(density.Get(), 1u, 100u));
  RecreateRain();
  // Capped so the int cast cannot turn negative.
  rainSettings.shuffle = static_cast<int>(std::min(shuffleCount.Get(), 0x7FFFFFFFu));
  RecreateRain();
  rainSettings.flicker = flicker.Get();
  RecreateRain();
  rainSettings.style = columnStyle.Get();
  RecreateRain();
  ResizeBatch();
  // Built last, from the picture that the base loaded.
  BuildLuminanceMap();
}

void DS_MatrixCodeLight::Activate() {
  DS_2D_Light::Activate();
  if (IDirect3DDevice9* d = CurrentDevice) {
    // Stage 0 multiplies the glyph texture by the sprite colour for both colour and alpha, so each
    // sprite's colour alpha sets its opacity.
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  }
}

void DS_MatrixCodeLight::SetLayoutMode(int mode) {
  placementMode = mode;
  // The mapping is set up for the picture with the new mode, then the base recomputes its view at
  // the unchanged size; rain and batch follow the new view.
  TheScreenViewMapping->Setup(viewWidth, viewHeight, imageQuad.textureInfo, mode, false);
  DS_2D_Light::SetViewSize(viewWidth, viewHeight);
  RecreateRain();
  ResizeBatch();
}

void DS_MatrixCodeLight::ReloadImage() {
  // After the new picture, the view, the luminance map, the rain and the batch are rebuilt in that
  // order, since the map reads the new picture.
  LoadImageTexture(imageLink, imageQuad);
  SetViewSize(viewWidth, viewHeight);
  BuildLuminanceMap();
  RecreateRain();
  ResizeBatch();
}

void DS_MatrixCodeLight::RecreateRain() {
  const ViewMetrics& m = *TheViewMetrics;
  // The new rain replaces the old one, which the unique_ptr frees.
  rainState.rain = GlyphRain::Create(rainSettings, m.viewWidth, m.viewHeight);
}

void DS_MatrixCodeLight::ResizeBatch() {
  const ViewMetrics& m = *TheViewMetrics;
  // One sprite per cell, with one extra column and row for the partial cell: a 1000 x 600 view
  // with 16-pixel cells gives 63 x 38 = 2394 sprites. The cell is a divisor here, so it must not
  // be zero; a negative view size counts as 0, giving one sprite.
  const UINT cell = static_cast<UINT>(GlyphRain::CellForView(rainSettings.cell, m.viewWidth, m.viewHeight));
  const UINT columns = static_cast<UINT>(std::max(m.viewWidth, 0)) / cell + 1;
  const UINT rows = static_cast<UINT>(std::max(m.viewHeight, 0)) / cell + 1;
  glyphBatch.Resize(rows * columns);
}

void DS_MatrixCodeLight::BuildLuminanceMap() {
  const int mode = backgroundMode.Get();
  // Mode 0 frees the map's memory; modes other than 0 and 1 keep whatever map is there.
  if (mode == 0) {
    luminanceMap.clear();
    luminanceMap.shrink_to_fit();
    return;
  }
  if (mode != 1) return;
  // Without a picture to read there is no map, and glyphs keep their full brightness.
  luminanceMap.clear();
  IDirect3DTexture9* picture = imageQuad.textureInfo.texture.Get();
  if (!picture || !CurrentDevice) return;
  IDirect3DTexture9* copy = nullptr;
  // The picture is copied to 256 x 256 X8R8G8B8; if the copy fails the map stays empty.
  if (FAILED(CopyTexture(kLuminanceSize, kLuminanceSize, picture, D3DFMT_X8R8G8B8, &copy)) || !copy) {
    if (copy) copy->Release();
    return;
  }
  D3DLOCKED_RECT lr{};
  if (SUCCEEDED(copy->LockRect(0, &lr, nullptr, D3DLOCK_READONLY)) && lr.pBits) {
    // The map is filled only once the lock succeeds; a failed lock leaves it empty.
    luminanceMap.assign(static_cast<std::size_t>(kLuminanceSize) * kLuminanceSize, 0.0f);
    for (int y = 0; y < kLuminanceSize; ++y) {
      // Rows are stepped by the pitch, which can be wider than 4 x 256 bytes.
      const BYTE* row = static_cast<const BYTE*>(lr.pBits) + static_cast<std::ptrdiff_t>(y) * lr.Pitch;
      for (int x = 0; x < kLuminanceSize; ++x) {
        const BYTE* texel = row + 4 * x;  // blue, green, red, unused
        // Standard luma weights give 0..1: a pure red texel gives 0.299, white gives 1.
        luminanceMap[static_cast<std::size_t>(y) * kLuminanceSize + x] =
            0.299f * texel[2] / 255.0f + 0.587f * texel[1] / 255.0f + 0.114f * texel[0] / 255.0f;
      }
    }
    copy->UnlockRect(0);
  }
  // The copy is released on every path once it exists.
  copy->Release();
}

// Frame ---------------------------------------------------------------------------------------

void DS_MatrixCodeLight::Animate(float t) { currentTime = t; }

void DS_MatrixCodeLight::RenderTexturedQuads(const TexturedQuad& quad) {
  DS_2D_Light::RenderTexturedQuads(quad);
  // Stage-0 alpha is set back to modulate after the base draws, since RenderBackground's choice of
  // sprite count depends on it.
  if (CurrentDevice) CurrentDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void DS_MatrixCodeLight::RenderBackground(bool) {
  // The sprites are brought up to the time that Animate stored before anything is drawn.
  UpdateCode(currentTime);
  const int mode = backgroundMode.Get();
  // Mode 0 draws the slide picture, mode 1 clears to black so the glyphs alone carry the picture's
  // brightness, other modes draw no background.
  if (mode == 0) {
    DS_2D_Light::RenderBackground(false);
  } else if (mode == 1 && CurrentDevice) {
    CurrentDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  }
  IDirect3DDevice9* d = CurrentDevice;
  if (!d) return;
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The sprites without a glyph have alpha 0 in their colour: when that alpha reaches the
  // blend (stage 0 modulates by the colour's alpha) they change nothing and are left out.
  DWORD alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
  d->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  d->GetTextureStageState(0, D3DTSS_ALPHAARG1, &alphaArg1);
  d->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArg2);
  // (On stage 0 the current colour is the vertex colour; an argument with a modifier,
  // such as its complement, does not count.)
  const auto colour = [](DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; };
  const bool alphaFromColour = alphaOp == D3DTOP_MODULATE && (colour(alphaArg1) || colour(alphaArg2));
  // Otherwise every sprite of the batch is drawn.
  glyphBatch.Draw(alphaFromColour && TransparentDrawKeepsTarget(d) ? rainState.glyphSprites : glyphBatch.SpriteCount());
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_MatrixCodeLight::UpdateCode(float t) {
  // The camera moves even when there is no rain.
  camera.Animate(t);
  GlyphRain* rain = rainState.rain.get();
  if (!rain) return;

  const ViewMetrics& m = *TheViewMetrics;
  const ScreenQuad& q = m.viewQuad;
  const float viewW = static_cast<float>(std::max(m.viewWidth, 1));
  const float viewH = static_cast<float>(std::max(m.viewHeight, 1));
  // Half the view quad's width per pixel: corners from -1 to 1 over 800 pixels give 1/800, so a
  // 16-pixel cell has halfWidth 0.02.
  const float hx = (q.corners[3].x - q.corners[0].x) * 0.5f / viewW;
  const float hy = (q.corners[2].y - q.corners[1].y) * 0.5f / viewH;
  const float cell = static_cast<float>(rain->cell);
  GlyphLayout layout;
  layout.left = q.corners[0].x;
  layout.top = q.corners[1].y;
  layout.halfWidth = hx * cell;
  layout.halfHeight = hy * cell;

  GlyphCursor& cursor = rainState.cursor;
  // Each frame starts the cursor at the first row and column; the previous frame's count moves to
  // drawnLastFrame.
  cursor.row = cursor.column = 0;
  rainState.drawnLastFrame = cursor.drawn;
  cursor.drawn = 0;
  // Tells the rain whether last frame's glyphs filled the whole batch.
  rain->StepColumns(static_cast<UINT>(std::max(rainState.drawnLastFrame, 0)) >= glyphBatch.SpriteCount());
  rain->SpawnColumns();
  glyphBatch.LockAll();

  const ScreenViewMapping& map = *TheScreenViewMapping;
  float rx, ry, ox, oy;
  // The offscreen mapping gives its zoom as an inverse; other modes take the scale from the
  // diagonal of the combined pan-zoom matrix.
  if (map.mode == kPicOffscreen) {
    rx = 1.0f / map.invZoomX;
    ry = 1.0f / map.invZoomY;
    ox = map.zoomOffsetX;
    oy = map.zoomOffsetY;
  } else {
    const D3DXMATRIX p = map.panZoom * map.zoomOffset * map.zoomScale;
    rx = p._11;
    ry = p._22;
    ox = map.GetRatioX();
    oy = map.GetRatioY();
  }

  const float factor = glyphTransparency.scaled();
  const bool weighted = backgroundMode.Get() == 1 && !luminanceMap.empty();
  const float columns = static_cast<float>(rain->Columns()), rows = static_cast<float>(rain->Rows());
  const D3DXVECTOR3 halfU(layout.halfWidth * rx, 0, 0), halfV(0, layout.halfHeight * ry, 0);
  GlyphSprite sprite;
  const UINT count = glyphBatch.SpriteCount();
  rainState.glyphSprites = 0;
  // Every sprite of the batch is rewritten; glyphSprites counts the cells for which NextCell
  // reports a glyph.
  for (UINT i = 0; i < count; ++i) {
    if (rain->NextCell(sprite, cursor, layout)) ++rainState.glyphSprites;
    // The position is scaled about the layout's top-left by the zoom, then shifted by the mapping
    // offset in cell units.
    const D3DXVECTOR3 centre(layout.left + (sprite.x - layout.left) * rx + 2 * ox * hx * rx,
                             layout.top + (sprite.y - layout.top) * ry + 2 * oy * hy * ry, 0);
    glyphBatch.SetSpritePosition(i, centre, halfU, halfV);

    float b = factor;
    // State 0 glyphs are half as bright; head glyphs (state 2) take headColour and skip the
    // luminance weighting.
    if (sprite.state == 0) b *= 0.5f;
    if (weighted && sprite.state != 2) {
      // Cell row and column map onto the 256-grid: row 10 of 40 gives floor(256 x 10 / 40) = 64.
      const int ly = static_cast<int>(std::floor(256.0f * static_cast<float>(sprite.row) / rows));
      const int lx = static_cast<int>(std::floor(256.0f * static_cast<float>(sprite.column) / columns));
      b *= luminanceMap[static_cast<std::size_t>(std::clamp(ly, 0, 255)) * 256 + std::clamp(lx, 0, 255)];
    }
    // An opacity outside 0..1 (transparency above 100) is held at the nearest end.
    const float alpha = std::clamp(std::trunc(255.0f * b), 0.0f, 255.0f);
    const MediaColor& colour = sprite.state == 2 ? headColour : glyphColour;
    glyphBatch.SetSpriteColour(i, colour.ToD3DColor(static_cast<BYTE>(alpha)) & sprite.colourMask);
    // The whole strip width, with v0..v1 selecting the glyph's band.
    glyphBatch.SetSpriteUV(i, 0.0f, 1.0f, sprite.v0, sprite.v1);
  }
  glyphBatch.UnlockAll();
}
