// CMeziroDlg: the main dialog. It owns every piece of run-time state of the program: the
// sensor connection and its frame buffers, the skeleton and user records, the face trackers,
// the canvas, the camera texture and the sprites. Its member functions are defined in the
// folder of the subsystem they belong to (app/, sensor/, display/). A host drives it through
// the handlers of platform::MainDialogHandlers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "display/MeasurementSink.h"
#include "display/Texture.h"
#include "display/TextureImage.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/MainDialogHandlers.h"
#include "platform/ResultCodes.h"
#include "platform/Shell.h"
#include "runtime/NuiRuntime.h"
#include "runtime/ReleasePtr.h"
#include "sensor/TrackedUser.h"

class CMeziroDlg : public platform::MainDialogHandlers {
 public:
  CMeziroDlg(platform::Shell& shell, platform::Canvas& canvas, platform::Clock& clock,
             runtime::NuiRuntime& runtime);
  ~CMeziroDlg() override;
  CMeziroDlg(const CMeziroDlg&) = delete;
  CMeziroDlg& operator=(const CMeziroDlg&) = delete;

  // Runs the dialog modally through the host; IDOK or IDCANCEL.
  int DoModal();

  // Handlers (app/).
  bool OnInitDialog() override;
  std::intptr_t OnKickIdle(std::uintptr_t wParam, std::intptr_t lParam) override;
  void OnSysCommand(std::uint32_t id, std::intptr_t lParam) override;
  void OnPaint() override;
  platform::IconHandle OnQueryDragIcon() const { return m_hIcon; }
  void OnDestroy() override;
  // Handler (display/).
  void OnSize(std::uint32_t type, int cx, int cy) override;

  // Utilities (app/).
  std::string GetModuleDirectory();
  void CloseMainWindow();
  // Whether the idle pass is to close and re-open the sensor connection now (app/).
  bool SensorRestartDue();

  // Settings (app/).
  int LoadSettings();
  int SaveSettings();

  // Sprite loading of the start-up (app/). Virtual so that tests of the shell can record it.
  virtual void LoadSprites();

  // Sensor connection, acquisition and tracking (sensor/). Virtual so that tests of the
  // shell can record the order of the steps.
  virtual HRESULT OpenSensor();
  virtual void CloseSensor();
  virtual HRESULT AcquireFrames();
  virtual HRESULT TrackFace(int userIndex);

  // ---- Sensor subsystem operations (sensor/) ----
  // The steps of OpenSensor, from the events to the face trackers; stops at the first step
  // that fails.
  HRESULT OpenConnection();
  HRESULT CreateFaceTracking(int userIndex);
  // Whether the user's tracker, result and both images exist.
  bool FaceTrackingReady(int userIndex) const;
  HRESULT GetHeadHint(int userIndex, runtime::FTHeadHints* hints);
  HRESULT ChooseBackgroundRemovalPlayer(
      const std::array<runtime::NUI_SKELETON_DATA, runtime::NUI_SKELETON_COUNT>& skeletons);
  void ProcessSkeletonFrame(const runtime::NUI_SKELETON_FRAME& frame);
  // Replaces out with the camera-space point of the depth pixel that in projects onto; keeps
  // out when in falls outside the depth image, and takes in itself before the connection's
  // first depth frame.
  void RederivePoint(const runtime::Vector4& in, runtime::Vector4& out) const;
  // Shows a failure's message, unless an earlier open since the last complete connection
  // showed it already, and gives E_FAIL, the result every such step returns.
  HRESULT ShowFailure(std::string_view message);
  // ---- end of sensor subsystem operations ----

  // Canvas and rendering (display/). Virtual for the same reason.
  virtual HRESULT InitOpenGL();
  virtual void ReleaseOpenGL();
  virtual HRESULT RenderFrame();

  // Camera picture and height readout (display/).
  void FillCameraTexture();
  void DrawCameraTexture(int originX, int originY, int drawnWidth, int drawnHeight);
  void DrawHeightReadout(int originX, int originY, float scale);

  // The operator's status line (display/). Whether the sensor has sent no frame for half a
  // second (the picture is then dimmed and carries no heights).
  bool SensorLost(std::uint32_t now) const;
  // Whether the colour picture is recent enough to draw heights over.
  bool PictureCurrent(std::uint32_t now) const;
  // Follows, per skeleton slot, how long a person in view has gone without a drawn height.
  void FollowUnmeasuredPeople(std::uint32_t now);
  // Puts into m_statusText what the operator needs to know now; empty when all is well.
  void ComposeStatus(std::uint32_t now);
  // A dark veil over the canvas, for a picture that is no longer live.
  void DimPicture(std::int32_t cw, std::int32_t ch);
  // The dark band across the top of the canvas with m_statusText in it.
  void DrawStatusLine(std::int32_t cw);

  // Services handed in by the entry point.
  platform::Shell& m_shell;
  platform::Canvas& m_canvas;
  platform::Clock& m_clock;
  runtime::NuiRuntime& m_runtime;

  // Window icon.
  platform::IconHandle m_hIcon = 0;

  // Frame pacing: the counter value at the start of the last pass that drew; 0 = not started.
  std::uint32_t m_lastRenderTime = 0;

  // Installation height in centimetres; 0 until the settings are loaded.
  float m_sensorHeightCm = 0.0f;
  // Installation height the running program measured from the floor it sees, in centimetres;
  // NaN while unknown (no floor fitted yet, or no floor measurement in this run).
  float m_floorHeightCm = std::numeric_limits<float>::quiet_NaN();

  // The operator's status line: whether it is shown (--no-status hides it), its text this
  // frame, the glyph picture's texture in the rendering context (0 until the first line is
  // drawn), which user records had a height drawn this frame, and since when the person of
  // each skeleton slot has been in view without one (empty: not in view, or measured).
  bool m_showStatus = true;
  std::string m_statusText;
  unsigned int m_statusGlyphTexture = 0;
  std::array<bool, 2> m_measuredThisFrame{};
  std::array<std::optional<std::uint32_t>, runtime::NUI_SKELETON_COUNT> m_unmeasuredSince{};

  // Where drawn heights are reported; null when nobody listens.
  MeasurementSink* m_pMeasurementSink = nullptr;

  // True: the tear-down leaves setup.ini as it is (LoadSettings still reads it).
  bool m_keepSettingsFile = false;
  // Whether start-up failed to open the sensor or OpenGL (the program then ends).
  bool m_startFailed = false;

  // Canvas: m_pDC is the canvas whose device context is held (null when none), m_hGLRC
  // whether a rendering context was created on it.
  platform::Canvas* m_pDC = nullptr;
  bool m_hGLRC = false;

  // Camera image texture record; null until the first rendered frame creates it.
  std::unique_ptr<TextureImage> m_pCameraTexture;

  // Sprites: two sets of ten digits (index 10 x set + digit), two unit images, the banner.
  std::array<CTexture, 20> m_digitSprites;
  std::array<CTexture, 2> m_unitSprites;
  CTexture m_bannerSprite;

  // ---- Sensor subsystem state (sensor/) ----
  // Connection (SensorConnection.cpp).
  runtime::ReleasePtr<runtime::INuiSensor> m_pNuiSensor;
  std::uint32_t m_colorWidth = 0;
  std::uint32_t m_colorHeight = 0;
  std::uint32_t m_depthWidth = 0;
  std::uint32_t m_depthHeight = 0;
  runtime::EventHandle m_hNextColorFrameEvent;
  runtime::EventHandle m_hNextDepthFrameEvent;
  runtime::EventHandle m_hNextSkeletonEvent;
  runtime::EventHandle m_hBackgroundRemovedFrameEvent;
  runtime::NuiStreamHandle m_hColorStream = runtime::kInvalidStreamHandle;
  runtime::NuiStreamHandle m_hDepthStream = runtime::kInvalidStreamHandle;
  runtime::ReleasePtr<runtime::INuiBackgroundRemovedColorStream> m_pBackgroundRemovalStream;
  bool m_nearMode = false;

  // Health of the connection, which the idle pass watches to restart it. m_sensorConnected:
  // the last open made every object, both users' face-tracking objects included, and no fetch
  // has failed since. m_sensorOpenTime: the counter value when the last open began; empty
  // before the first. m_colorFrameTime, m_depthFrameTime: when each image stream last
  // delivered a frame, or when the connection opened if it has delivered none yet.
  bool m_sensorConnected = false;
  std::optional<std::uint32_t> m_sensorOpenTime;
  std::uint32_t m_colorFrameTime = 0;
  std::uint32_t m_depthFrameTime = 0;
  // When any connection last delivered a colour or depth frame, or when the sensor was first
  // opened if none has come yet; re-opening does not move it. Empty before the first open.
  std::optional<std::uint32_t> m_lastFrameTime;
  // Failure messages shown since the last complete connection, and those of them that were
  // shown before the current open began: the idle pass retries a failed open every second, and
  // a failure it has shown already stays quiet until a connection completes again.
  std::set<std::string, std::less<>> m_shownFailures;
  std::set<std::string, std::less<>> m_quietFailures;

  // Frame buffers (FrameAcquisition.cpp), sized when the connection opens. Colour: 4 bytes
  // per pixel (blue, green, red, unused), rows m_colorPitch bytes apart. Depth: one 16-bit
  // pixel each, millimetres << 3 | player index. Point map: per colour pixel (row-major, rows
  // m_colorWidth long) the depth-image point landing on it; null while closed.
  std::vector<std::uint8_t> m_colorPixels;
  std::int32_t m_colorPitch = 0;
  std::vector<std::uint16_t> m_depthPixels;
  std::unique_ptr<runtime::NUI_DEPTH_IMAGE_POINT[]> m_pDepthPoints;
  std::size_t m_depthPointCount = 0;
  // Whether the colour buffer, the depth buffer and the point map hold a frame taken since the
  // connection opened. Until then they hold an earlier connection's frame (or zeros), and
  // nothing is tracked or measured from them.
  bool m_colorFrameSinceOpen = false;
  bool m_depthFrameSinceOpen = false;
  bool m_pointMapSinceOpen = false;

  // Skeletons and user records (SkeletonProcessing.cpp).
  std::array<runtime::NUI_SKELETON_DATA, runtime::NUI_SKELETON_COUNT> m_skeletons{};
  std::array<TrackedUser, 2> m_users;
  std::int32_t m_userCount = 0;

  // Face tracking per user record (FaceTracking.cpp).
  std::array<runtime::ReleasePtr<runtime::IFTFaceTracker>, 2> m_pFaceTracker;
  std::array<runtime::ReleasePtr<runtime::IFTResult>, 2> m_pFaceResult;
  std::array<runtime::ReleasePtr<runtime::IFTImage>, 2> m_pFaceColorImage;
  std::array<runtime::ReleasePtr<runtime::IFTImage>, 2> m_pFaceDepthImage;
  runtime::FT_CAMERA_CONFIG m_videoCameraConfig{};
  runtime::FT_CAMERA_CONFIG m_depthCameraConfig{};
  std::array<runtime::FTHeadHints, 2> m_headHints{};

  // Background-removal player choice (PlayerChoice.cpp): the tracking id last handed to the
  // stream with success; 0 none.
  std::uint32_t m_trackedPlayerId = 0;
  // ---- end of sensor subsystem state ----
};
