#include "effects/efxTables.h"

#include <cmath>

namespace {

float driveCurves[2 * driveCurveSize];

// A curve is the identity between its knees and flattens hard beyond them: y = (x - o)^p + o
// above, mirrored below, all scaled. The powers are taken in 32-bit floats; the curves are
// defined by those values.
struct tDriveShape {
    int upperKnee; // first entry of the upper branch
    int lowerKnee; // last entry of the lower branch
    float offset;
    float exponent;
    float scale;
};

constexpr tDriveShape driveShapes[2] = {
    {49153, 16383, 16384.63f, 0.07f, 1.2418972f},
    {45773, 19763, 13004.791f, 0.05f, 1.5599774f},
};

} // namespace

const float (&driveGainTable)[2 * driveCurveSize] = driveCurves;

void efxInit() {
    for (int curve = 0; curve < 2; ++curve) {
        const tDriveShape& s = driveShapes[curve];
        float* out = driveCurves + curve * driveCurveSize;
        for (int i = 0; i < driveCurveSize; ++i) {
            const float x = static_cast<float>(i - 32768);
            float y = x;
            if (i >= s.upperKnee)
                y = powf(x - s.offset, s.exponent) + s.offset;
            else if (i <= s.lowerKnee)
                y = -s.offset - powf(-s.offset - x, s.exponent);
            out[i] = y * s.scale + antiDenormalWN[i % 1024];
        }
    }
}
