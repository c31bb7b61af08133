/*
 * Words an aspect ratio estimate for display: the number, its uncertainty and its origin. The long
 * form and the panel form make the same three-way choice: known ratio first, then uncertain, then
 * a value with its deviation. The status text wraps the long form. A change to these cases has to
 * be made in both forms.
 */
#include "shape_text.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "ui_text.h"

namespace trevanox {

QString aspect_source_text(AspectSource source)
{
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added source. Plain and unlisted values end at the final text.
    switch (source) {
    case AspectSource::Lifted:
        return QCoreApplication::translate("ShapeText", "aus den Fluchtpunkten");
    case AspectSource::Angles:
        return QCoreApplication::translate("ShapeText", "aus dem Winkelverhältnis");
    case AspectSource::AssumedFocal:
        return QCoreApplication::translate("ShapeText", "mit angenommener Brennweite");
    case AspectSource::GivenFocal:
        return QCoreApplication::translate("ShapeText", "mit der Brennweite der Kamera");
    case AspectSource::Known:
        return QCoreApplication::translate("ShapeText", "aus bekannten Maßen");
    case AspectSource::Plain:
        break;
    }
    return QCoreApplication::translate("ShapeText", "aus den Seitenlängen im Foto");
}

QString value_with_sigma(double value, double sigma)
{
    int decimals = 2;
    // log10 needs a positive, finite value; other deviations keep two decimals. 0.03 gives
    // ceil(1.52) = 2, 0.004 gives ceil(2.40) = 3, and 0.00001 would give 5 but is held at 4.
    if (sigma > 0.0 && std::isfinite(sigma))
        decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(sigma))), 2, 4);
    return QStringLiteral("%1 ± %2").arg(num_text(value, decimals), num_text(sigma, decimals));
}

QString aspect_value_text(const AspectEstimate& estimate)
{
    const QString source = aspect_source_text(estimate.source);
    // Tested before uncertain(), so a known ratio appears without deviation or warning whatever
    // uncertain() returns.
    if (estimate.source == AspectSource::Known)
        return QStringLiteral("%1 (%2)").arg(num_text(estimate.ratio, 2), source);
    if (estimate.uncertain())
        return QCoreApplication::translate("ShapeText", "unsicher – anisotrope Kalibrierung empfohlen (%1 %2)")
            .arg(num_text(estimate.ratio, 2), source);
    return QStringLiteral("%1 (%2)").arg(value_with_sigma(estimate.ratio, estimate.sigma.value_or(0.0)), source);
}

QString aspect_panel_text(const AspectEstimate& estimate)
{
    const QString source = QStringLiteral("(") + aspect_source_text(estimate.source) + QStringLiteral(")");
    if (estimate.source == AspectSource::Known)
        return num_text(estimate.ratio, 2) + QStringLiteral("\n") + source;
    if (estimate.uncertain())
        return QCoreApplication::translate("ShapeText", "unsicher: %1\n%2\nanisotrope Kalibrierung empfohlen").arg(num_text(estimate.ratio, 2), source);
    return value_with_sigma(estimate.ratio, estimate.sigma.value_or(0.0)) + QStringLiteral("\n") + source;
}

QString aspect_status_text(const AspectEstimate& estimate)
{
    return QCoreApplication::translate("ShapeText", "Seitenverhältnis %1").arg(aspect_value_text(estimate));
}

}  // namespace trevanox
