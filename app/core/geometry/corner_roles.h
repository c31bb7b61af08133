#pragma once
// Which of four clicked points takes which corner of the rectangle: top-left
// has the smallest x + y, bottom-right the largest, top-right the smallest
// y - x, bottom-left the largest; on a tie the earlier point keeps the role.
// Sums are formed in single precision, as the warp takes the corners.

#include <array>
#include <cstddef>
#include <vector>

#include <opencv2/core.hpp>

namespace trevanox {

// Indices into `p` of top-left, top-right, bottom-right and bottom-left; one
// point may take two roles. All zero for no points.
inline std::array<std::size_t, 4> corner_role_indices(const std::vector<cv::Point2f>& p)
{
    std::size_t tl = 0, br = 0, tr = 0, bl = 0;
    for (std::size_t i = 1; i < p.size(); ++i) {
        const float s = p[i].x + p[i].y;
        const float d = p[i].y - p[i].x;
        if (s < p[tl].x + p[tl].y)
            tl = i;
        if (s > p[br].x + p[br].y)
            br = i;
        if (d < p[tr].y - p[tr].x)
            tr = i;
        if (d > p[bl].y - p[bl].x)
            bl = i;
    }
    return {tl, tr, br, bl};
}

}  // namespace trevanox
