/*
 * Forwards each INuiSensor call to the shared FreenectDevice, adding only three things of its own:
 * it remembers whether initialisation succeeded so Release knows whether to shut the device down,
 * it smooths skeleton frames with this sensor's own filter, and it hands out coordinate mappers
 * over the same device.
 */
#include "runtime/freenect/FreenectSensor.h"

#include "runtime/freenect/FreenectCoordinateMapper.h"

namespace freenect {

using namespace runtime;

// The sensor counts as initialised only when the device accepted the flags, and Release relies on
// this flag to decide whether to shut the device down.
HRESULT FreenectSensor::NuiInitialize(std::uint32_t flags) {
  const HRESULT hr = m_device->Initialize(flags);
  m_initialized = SUCCEEDED(hr);
  return hr;
}

// Clearing the flag keeps a later Release from shutting the device down a second time.
void FreenectSensor::NuiShutdown() {
  m_device->Shutdown();
  m_initialized = false;
}

// Only the newest frame is kept, so the frame limit changes nothing.
HRESULT FreenectSensor::NuiImageStreamOpen(NUI_IMAGE_TYPE imageType,
                                           NUI_IMAGE_RESOLUTION resolution,
                                           std::uint32_t frameFlags, std::uint32_t,
                                           EventHandle nextFrameEvent, NuiStreamHandle* stream) {
  return m_device->OpenStream(imageType, resolution, frameFlags, std::move(nextFrameEvent), stream);
}

// Frames are only ever taken without waiting.
HRESULT FreenectSensor::NuiImageStreamGetNextFrame(NuiStreamHandle stream, std::uint32_t,
                                                   NUI_IMAGE_FRAME* frame) {
  return m_device->TakeImageFrame(stream, frame);
}

HRESULT FreenectSensor::NuiImageStreamReleaseFrame(NuiStreamHandle stream,
                                                   const NUI_IMAGE_FRAME* frame) {
  return m_device->ReleaseImageFrame(stream, frame);
}

HRESULT FreenectSensor::NuiImageFrameGetDepthImagePixelFrameTexture(NuiStreamHandle stream,
                                                                    const NUI_IMAGE_FRAME* frame,
                                                                    bool* nearMode,
                                                                    INuiFrameTexture** texture) {
  // The nearMode pointer goes through as given, and the device alone decides the extended depth
  // texture.
  return m_device->ExtendedDepthTexture(stream, frame, nearMode, texture);
}

// People are found the same way at any range.
HRESULT FreenectSensor::NuiSkeletonTrackingEnable(EventHandle nextSkeletonEvent, std::uint32_t) {
  return m_device->EnableSkeletonTracking(std::move(nextSkeletonEvent));
}

HRESULT FreenectSensor::NuiSkeletonGetNextFrame(std::uint32_t, NUI_SKELETON_FRAME* frame) {
  return m_device->TakeSkeletonFrame(frame);
}

// Smoothing works in place on the caller's frame and uses this sensor's filter; the device takes
// no part in it.
HRESULT FreenectSensor::NuiTransformSmooth(NUI_SKELETON_FRAME* frame) {
  if (frame == nullptr) {
    // A null frame is refused before the filter sees it.
    return E_POINTER;
  }
  m_smoother.Smooth(*frame);
  return S_OK;
}

HRESULT FreenectSensor::NuiCameraElevationSetAngle(std::int32_t degrees) {
  return m_device->SetElevation(degrees);
}

// A new mapper is allocated over the same device on every call and given to the caller; this
// sensor keeps no pointer to it.
HRESULT FreenectSensor::NuiGetCoordinateMapper(INuiCoordinateMapper** mapper) {
  if (mapper == nullptr) {
    return E_POINTER;
  }
  *mapper = new FreenectCoordinateMapper(m_device);
  return S_OK;
}

// The device is shut down only when the last NuiInitialize succeeded and no NuiShutdown followed
// it. The sensor then deletes itself, and the device lives on as long as any other holder of the
// shared pointer remains.
void FreenectSensor::Release() {
  if (m_initialized) {
    m_device->Shutdown();
  }
  // The object deletes itself here, so it must have been created with new, and nothing may touch
  // it after this line.
  delete this;
}

}  // namespace freenect
