// The raw sensor format (runtime/raw) under the names this provider has always used: the
// provider's code and its tests name the raw frames, the typical calibration, the disparity
// table and the recording reader and writer without the raw:: prefix.
#pragma once

#include "runtime/raw/Calibration.h"
#include "runtime/raw/DisparityTable.h"
#include "runtime/raw/RawFrames.h"
#include "runtime/raw/RawTiltState.h"
#include "runtime/raw/RecordingFormat.h"
#include "runtime/raw/RecordingWriter.h"

namespace freenect {

using raw::CheckEntryFile;
using raw::CheckRecording;
using raw::DeviceRegistration;
using raw::DisparityTable;
using raw::EncodeTiltState;
using raw::kCountsPerG;
using raw::kDisparityOffset;
using raw::kDisparityScale;
using raw::kNoDisparity;
using raw::kRawHeight;
using raw::kRawPixelCount;
using raw::kRawTiltStateBytes;
using raw::kRawWidth;
using raw::kTypicalColourCamera;
using raw::kTypicalDepthCamera;
using raw::kTypicalDepthToColourRotation;
using raw::kTypicalDepthToColourTranslation;
using raw::ParseEntryName;
using raw::PinholeCamera;
using raw::RawColourFrame;
using raw::RawDepthFrame;
using raw::RawTiltState;
using raw::ReadColourFile;
using raw::ReadDepthFile;
using raw::ReadIndex;
using raw::ReadTiltFile;
using raw::RecordingEntry;
using raw::RecordingWriter;
using raw::TiltStatus;

}  // namespace freenect
