/*
 * Forwards the sensor interface to its stream device, dropping the wait times and frame limits the
 * device has no use for, and smooths skeleton frames itself. The sensor remembers whether its own
 * NuiInitialize succeeded. Release shuts the device down only while that mark is set, and
 * NuiShutdown clears it.
 */
#include "runtime/stream/StreamSensor.h"

#include "runtime/stream/StreamCoordinateMapper.h"

namespace stream {

using namespace runtime;

HRESULT StreamSensor::NuiInitialize(std::uint32_t flags) {
  const HRESULT hr = m_device->Initialize(flags);
  // A failed start leaves the mark false, so a later Release does not shut the device down.
  m_initialized = SUCCEEDED(hr);
  return hr;
}

void StreamSensor::NuiShutdown() {
  m_device->Shutdown();
  // Shutdown is sent even when this sensor never initialised; clearing the mark keeps Release from
  // shutting the device down a second time.
  m_initialized = false;
}

// Only the newest frame is kept, so the frame limit changes nothing.
HRESULT StreamSensor::NuiImageStreamOpen(NUI_IMAGE_TYPE imageType, NUI_IMAGE_RESOLUTION resolution,
                                         std::uint32_t frameFlags, std::uint32_t,
                                         EventHandle nextFrameEvent, NuiStreamHandle* stream) {
  return m_device->OpenStream(imageType, resolution, frameFlags, std::move(nextFrameEvent), stream);
}

// Frames are only ever taken without waiting.
HRESULT StreamSensor::NuiImageStreamGetNextFrame(NuiStreamHandle stream, std::uint32_t,
                                                 NUI_IMAGE_FRAME* frame) {
  return m_device->TakeImageFrame(stream, frame);
}

HRESULT StreamSensor::NuiImageStreamReleaseFrame(NuiStreamHandle stream,
                                                 const NUI_IMAGE_FRAME* frame) {
  return m_device->ReleaseImageFrame(stream, frame);
}

HRESULT StreamSensor::NuiImageFrameGetDepthImagePixelFrameTexture(NuiStreamHandle stream,
                                                                  const NUI_IMAGE_FRAME* frame,
                                                                  bool* nearMode,
                                                                  INuiFrameTexture** texture) {
  return m_device->ExtendedDepthTexture(stream, frame, nearMode, texture);
}

// People are found the same way at any range.
HRESULT StreamSensor::NuiSkeletonTrackingEnable(EventHandle nextSkeletonEvent, std::uint32_t) {
  return m_device->EnableSkeletonTracking(std::move(nextSkeletonEvent));
}

HRESULT StreamSensor::NuiSkeletonGetNextFrame(std::uint32_t, NUI_SKELETON_FRAME* frame) {
  return m_device->TakeSkeletonFrame(frame);
}

HRESULT StreamSensor::NuiTransformSmooth(NUI_SKELETON_FRAME* frame) {
  if (frame == nullptr) {
    return E_POINTER;
  }
  // Smoothing changes the caller's frame in place; the device takes no part in it.
  m_smoother.Smooth(*frame);
  return S_OK;
}

HRESULT StreamSensor::NuiCameraElevationSetAngle(std::int32_t degrees) {
  return m_device->SetElevation(degrees);
}

HRESULT StreamSensor::NuiGetCoordinateMapper(INuiCoordinateMapper** mapper) {
  if (mapper == nullptr) {
    return E_POINTER;
  }
  *mapper = new StreamCoordinateMapper(m_device);
  return S_OK;
}

void StreamSensor::Release() {
  if (m_initialized) {
    m_device->Shutdown();
  }
  // Deleting the sensor ends only its own share of the device; extended-depth textures and other
  // holders keep the device alive.
  delete this;
}

}  // namespace stream
