// The export command's conversions from loaded planes and blobs to RGBA
// pictures (transparent pixels alpha 0), shared with the tests.
#pragma once

#include "platform/graphics/kr_blob.h"
#include "platform/graphics/kr_plane.h"
#include "tools/vtdata/vtdata_image.h"

namespace vtdata {
RgbaImage planeToRgba(const KRPlane& plane);
RgbaImage blobToRgba(const KRBlob& blob);
}  // namespace vtdata
