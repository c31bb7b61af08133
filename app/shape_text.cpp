#include "shape_text.h"

#include <algorithm>
#include <cmath>

#include "ui_text.h"

namespace trevanox {

QString aspect_source_text(AspectSource source)
{
    switch (source) {
    case AspectSource::Lifted:
        return QStringLiteral("aus den Fluchtpunkten");
    case AspectSource::Angles:
        return QStringLiteral("aus dem Winkelverhältnis");
    case AspectSource::AssumedFocal:
        return QStringLiteral("mit angenommener Brennweite");
    case AspectSource::GivenFocal:
        return QStringLiteral("mit der Brennweite der Kamera");
    case AspectSource::Known:
        return QStringLiteral("aus bekannten Maßen");
    case AspectSource::Plain:
        break;
    }
    return QStringLiteral("aus den Seitenlängen im Foto");
}

QString value_with_sigma(double value, double sigma)
{
    int decimals = 2;
    if (sigma > 0.0 && std::isfinite(sigma))
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(sigma))), 2, 4);
    return QStringLiteral("%1 ± %2").arg(num_text(value, decimals), num_text(sigma, decimals));
}

QString aspect_value_text(const AspectEstimate& estimate)
{
    const QString source = aspect_source_text(estimate.source);
    if (estimate.source == AspectSource::Known)
        return QStringLiteral("%1 (%2)").arg(num_text(estimate.ratio, 2), source);
    if (estimate.uncertain())
        return QStringLiteral("unsicher – anisotrope Kalibrierung empfohlen (%1 %2)")
            .arg(num_text(estimate.ratio, 2), source);
    return QStringLiteral("%1 (%2)").arg(value_with_sigma(estimate.ratio, estimate.sigma.value_or(0.0)), source);
}

QString aspect_panel_text(const AspectEstimate& estimate)
{
    const QString source = QStringLiteral("(") + aspect_source_text(estimate.source) + QStringLiteral(")");
    if (estimate.source == AspectSource::Known)
        return num_text(estimate.ratio, 2) + QStringLiteral("\n") + source;
    if (estimate.uncertain())
        return QStringLiteral("unsicher: %1\n%2\nanisotrope Kalibrierung empfohlen").arg(num_text(estimate.ratio, 2), source);
    return value_with_sigma(estimate.ratio, estimate.sigma.value_or(0.0)) + QStringLiteral("\n") + source;
}

QString aspect_status_text(const AspectEstimate& estimate)
{
    return QStringLiteral("Seitenverhältnis ") + aspect_value_text(estimate);
}

}  // namespace trevanox
