#pragma once
// How sure the shape of a rectification is, in words for the status bar and
// the properties panel.

#include <QString>

#include "core/geometry/shape_estimate.h"

namespace trevanox {

// Where the ratio came from, e.g. "aus den Fluchtpunkten".
QString aspect_source_text(AspectSource source);

// The ratio with its uncertainty and origin: "1.62 ± 0.03 (aus den
// Fluchtpunkten)"; for a guess "unsicher – anisotrope Kalibrierung empfohlen
// (1.62 mit angenommener Brennweite)".
QString aspect_value_text(const AspectEstimate& estimate);

// The same on short lines for the properties panel: "1.62 ± 0.03\n(aus den
// Fluchtpunkten)"; "unsicher: 1.62\n(mit angenommener Brennweite)\nanisotrope
// Kalibrierung empfohlen".
QString aspect_panel_text(const AspectEstimate& estimate);

// "Seitenverhältnis " followed by aspect_value_text.
QString aspect_status_text(const AspectEstimate& estimate);

// A ratio and its standard deviation with as many decimals as the deviation
// needs (two at least, four at most): "1.62 ± 0.03", "1.667 ± 0.004".
QString value_with_sigma(double value, double sigma);

}  // namespace trevanox
