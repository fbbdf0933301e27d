// Frames across render units: device loss, reset and presentation; building the units.
#include <gtest/gtest.h>

#include "tests/host/test_saver.h"

namespace {

using Events = std::vector<std::string>;

class FrameLoop : public ScriptedSaverTest {
 protected:
  // Replaces scripted with a new held ScriptedDirect3D that logs into log. Tests that must change
  // adapters, results or mode before building repeat these steps themselves instead of calling
  // Build.
  void Build(int monitors) {
    scripted = Hold(new ScriptedDirect3D(&log));
    saver.SetUpFullScreen(scripted, monitors);
    ASSERT_EQ(saver.EnumerateDevices(), S_OK);
    ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  }
  // Events from the next frame only.
  Events Frame() {
    // Clearing first drops the events of building and of earlier frames, so the returned list
    // holds only what this RenderAllUnits logged.
    log.events.clear();
    saver.RenderAllUnits();
    return log.events;
  }
};

TEST_F(FrameLoop, EveryUnitIsPreparedThenDrawnBeforeAnyPresents) {
  Build(2);
  ASSERT_EQ(saver.unitCount, 2u);
  EXPECT_FALSE(saver.errorMode);
  EXPECT_TRUE(saver.units[0].created && saver.units[0].restored);
  EXPECT_TRUE(saver.units[1].created && saver.units[1].restored);
  // Every unit renders before the first one presents.
  EXPECT_EQ(Frame(), (Events{"render 0", "render 1", "present 0", "present 1"}));
  // Full-screen units wait for the retrace and take the desktop's mode.
  EXPECT_EQ(saver.units[0].presentParameters.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
  EXPECT_EQ(saver.units[0].presentParameters.BackBufferWidth, 800u);
  EXPECT_EQ(saver.units[0].presentParameters.Windowed, FALSE);
  // Two monitors of 800 pixels side by side give a total rectangle reaching 1600.
  EXPECT_EQ(saver.totalRect.right, 1600);
}

TEST_F(FrameLoop, LostDeviceOnTheFirstUnitDropsTheWholeFrame) {
  Build(2);
  // The first unit's cooperative-level check reports a lost device, and the empty event list shows
  // that no unit renders or presents that frame, not even the second.
  scripted->devices[0]->cooperativeLevels = {D3DERR_DEVICELOST};
  EXPECT_EQ(Frame(), Events{});
  // The next frame tests again.
  EXPECT_EQ(Frame(), (Events{"render 0", "render 1", "present 0", "present 1"}));
}

TEST_F(FrameLoop, UnitNeedingResetIsRestoredWhileTheOtherDrawsNormally) {
  Build(2);
  // Only the second device needs a reset: the first renders as usual, the second is invalidated,
  // reset, restored and rendered, then both present.
  scripted->devices[1]->cooperativeLevels = {D3DERR_DEVICENOTRESET};
  EXPECT_EQ(Frame(), (Events{"render 0", "invalidate 1", "reset 1", "restore 1", "render 1",
                             "present 0", "present 1"}));
  EXPECT_TRUE(saver.units[1].restored);
  EXPECT_FALSE(saver.errorMode);
}

TEST_F(FrameLoop, FailedResetStillDrawsThenTheErrorDisplayTakesOver) {
  Build(1);
  scripted->devices[0]->cooperativeLevels = {D3DERR_DEVICENOTRESET};
  // The reset fails, so no restore is logged, yet the unit still renders and presents this frame;
  // error mode turns on with errorCode left at S_OK.
  scripted->devices[0]->resetResult = D3DERR_INVALIDCALL;
  EXPECT_EQ(Frame(), (Events{"invalidate 0", "reset 0", "render 0", "present 0"}));
  EXPECT_TRUE(saver.errorMode);
  EXPECT_EQ(saver.errorCode, S_OK);
  EXPECT_FALSE(saver.units[0].restored);

  log.events.clear();
  // The first error step deletes and releases the one device, leaving no unit; with errorCode S_OK
  // the text is the unspecified-problem message.
  saver.UpdateErrorBox();
  EXPECT_EQ(log.events, (Events{"delete 0", "released 0"}));
  EXPECT_EQ(saver.unitCount, 0u);
  EXPECT_EQ(Utf16ToUtf8(saver.errorText), "There was an unspecified problem with this screen saver.");
}

TEST_F(FrameLoop, FailedRestoreAfterResetSetsTheErrorFlag) {
  Build(1);
  scripted->devices[0]->cooperativeLevels = {D3DERR_DEVICENOTRESET};
  // The reset succeeds but restoring fails: the unit still renders and presents, error mode turns
  // on and restored stays false.
  saver.restoreResult = E_FAIL;
  EXPECT_EQ(Frame(), (Events{"invalidate 0", "reset 0", "restore 0", "render 0", "present 0"}));
  EXPECT_TRUE(saver.errorMode);
  EXPECT_FALSE(saver.units[0].restored);
}

TEST_F(FrameLoop, OneMonitorWithoutADeviceShowsTheErrorOnAll) {
  scripted = Hold(new ScriptedDirect3D(&log));
  saver.SetUpFullScreen(scripted, 2);
  // Only adapter 1's device creation fails, yet building returns S_OK and puts every monitor into
  // error mode with the create-device error.
  scripted->createResult = [](UINT adapter, const D3DPRESENT_PARAMETERS&) {
    return adapter == 1 ? D3DERR_NOTAVAILABLE : S_OK;
  };
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  EXPECT_TRUE(saver.errorMode);
  EXPECT_EQ(saver.errorCode, D3DAPPERR_CREATEDEVICEFAILED);
  // No unit was prepared for drawing, and the first error step releases the one device.
  EXPECT_EQ(saver.unitCount, 1u);
  EXPECT_FALSE(saver.units[0].created);
  saver.UpdateErrorBox();
  EXPECT_EQ(saver.unitCount, 0u);
  EXPECT_EQ(scripted->devices.size(), 1u);
}

TEST_F(FrameLoop, MonitorWithHardwareSwitchedOffAndNoSoftwareStaysBlack) {
  scripted = Hold(new ScriptedDirect3D(&log));
  saver.SetUpFullScreen(scripted, 2);
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  // Hardware on adapter 0 is switched off after enumeration and before building; with no software
  // device that monitor is left black without an error, and the only unit is on adapter 1.
  saver.adapters[0]->disableHardware = true;
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  EXPECT_FALSE(saver.errorMode);
  EXPECT_TRUE(saver.adapters[0]->leaveBlack);
  ASSERT_EQ(saver.unitCount, 1u);
  EXPECT_EQ(saver.units[0].adapter, 1u);
  EXPECT_EQ(saver.units[0].monitor, 1);
}

TEST_F(FrameLoop, FailedDeviceObjectsAreRecordedButEveryUnitIsPrepared) {
  scripted = Hold(new ScriptedDirect3D(&log));
  saver.SetUpFullScreen(scripted, 2);
  // Restoring fails for both units, yet each is created and restored in turn, so one failure does
  // not stop the next unit being prepared.
  saver.restoreResult = E_FAIL;
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  EXPECT_TRUE(saver.errorMode);
  EXPECT_EQ(saver.errorCode, D3DAPPERR_INITDEVICEOBJECTSFAILED);
  EXPECT_EQ(log.events, (Events{"create 0", "restore 0", "create 1", "restore 1"}));
}

TEST_F(FrameLoop, WindowedUnitsUseTheDesktopFormatAndDefaultInterval) {
  scripted = Hold(new ScriptedDirect3D(&log));
  saver.SetUpFullScreen(scripted, 1);
  // Test mode builds windowed units: width 0, the desktop's X8R8G8B8 format, the copy swap effect
  // and the default interval, unlike the full-screen units above.
  saver.mode = SM_TEST;
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  ASSERT_EQ(saver.unitCount, 1u);
  const D3DPRESENT_PARAMETERS& pp = saver.units[0].presentParameters;
  EXPECT_EQ(pp.Windowed, TRUE);
  EXPECT_EQ(pp.BackBufferWidth, 0u);
  EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
  EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_DEFAULT);
}

TEST_F(FrameLoop, PreviewWithoutADeviceRecordsNoPreview) {
  scripted = Hold(new ScriptedDirect3D(&log));
  saver.SetUpFullScreen(scripted, 1);
  saver.mode = SM_PREVIEW;
  // Every device creation fails in preview mode: building still returns S_OK, with no unit and the
  // no-preview error code.
  scripted->createResult = [](UINT, const D3DPRESENT_PARAMETERS&) { return E_FAIL; };
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  EXPECT_EQ(saver.unitCount, 0u);
  EXPECT_EQ(saver.errorCode, D3DAPPERR_NOPREVIEW);
}

TEST_F(FrameLoop, DeviceDescriptionsNameTypeProcessingAndAdapter) {
  scripted = Hold(new ScriptedDirect3D(&log));
  saver.SetUpFullScreen(scripted, 1);
  // Hardware transform and lighting in the caps gives "hw vp"; after switching to a software
  // device with software vertex processing, the recomputed description drops the adapter name.
  scripted->adapters[0].devCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  ASSERT_EQ(saver.EnumerateDevices(), S_OK);
  ASSERT_EQ(saver.Build3DEnvironment(), S_OK);
  EXPECT_EQ(Utf16ToUtf8(saver.units[0].deviceDescription), "HAL (hw vp): Scripted adapter");
  saver.units[0].deviceType = D3DDEVTYPE_SW;
  saver.units[0].behavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
  saver.UpdateDeviceDescriptions();
  EXPECT_EQ(Utf16ToUtf8(saver.units[0].deviceDescription), "SW (sw vp)");
}

}  // namespace

namespace {

TEST_F(FrameLoop, FrameStatisticsNameRateModeDepthAndDepthBuffer) {
  // Turned on before Build, so the statistics of the built unit name the D16 depth buffer along
  // with 800x600x32.
  saver.useDepthBuffer = true;
  Build(1);
  // The first update measures from absolute time 0, so its rate is near zero.
  saver.UpdateFrameStats();
  EXPECT_EQ(Utf16ToUtf8(saver.units[0].frameStats), "0.00 fps (800x600x32) (D16)");
}

}  // namespace
