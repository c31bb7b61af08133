/*
 * Checks the panel that displays a project's image sizes, calibration and export settings. Data
 * flows in two directions: update_from_project copies the project into labels and controls without
 * emitting signals, while user input on the check box and the scale field is emitted for the owner
 * to store. The hard case is both at once, when the owner refreshes the panel from inside the
 * signal it has just received.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include "core/project/project.h"
#include "panels/properties_panel.h"

using trevanox::Project;
using trevanox::PropertiesPanel;

namespace {

// Takes the width first, in the order the panel prints it, whereas the cv::Mat constructor wants
// rows first. Swapping the two would turn 1200 × 900 into 900 × 1200.
cv::Mat image(int cols, int rows)
{
    return cv::Mat(rows, cols, CV_8UC3, cv::Scalar(0, 0, 0));
}

// Filled by position from brace lists, both in texts_of and in the expected values, so reordering
// the fields silently changes which label each string is compared with.
struct Texts {
    QString source, rectified, ppm, reference, facade;
};

Texts texts_of(const PropertiesPanel& panel)
{
    return {panel.source_label()->text(), panel.rectified_label()->text(), panel.ppm_label()->text(),
            panel.reference_label()->text(), panel.facade_label()->text()};
}

// Uses EXPECT and not ASSERT, so one wrong row does not hide the results of the others.
void expect_texts(const PropertiesPanel& panel, const Texts& expected)
{
    const Texts actual = texts_of(panel);
    EXPECT_EQ(actual.source, expected.source);
    EXPECT_EQ(actual.rectified, expected.rectified);
    EXPECT_EQ(actual.ppm, expected.ppm);
    EXPECT_EQ(actual.reference, expected.reference);
    EXPECT_EQ(actual.facade, expected.facade);
}

// Types into the spin box as a user does: select its text, then the digits.
void type_scale(QSpinBox* spin, const QString& digits)
{
    // The digits go in one key at a time, so the panel can react after each of them.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, digits);
}

}  // namespace

TEST(PropertiesPanel, StartsEmptyWithItsControls)
{
    PropertiesPanel panel;
    expect_texts(panel, {"-", "-", "-", "-", "-"});
    EXPECT_EQ(panel.minimumWidth(), 220);
    EXPECT_EQ(panel.maximumWidth(), 350);

    QStringList groups;
    for (const QGroupBox* group : panel.findChildren<QGroupBox*>())
        groups << group->title();
    // The order counts as well as the titles, because the lists are compared element by element.
    EXPECT_EQ(groups, QStringList({"Bild", "Kalibrierung", "Export"}));

    EXPECT_EQ(panel.dxf_check()->text(), "DXF-Datei erzeugen");
    EXPECT_FALSE(panel.dxf_check()->isChecked());
    EXPECT_EQ(panel.dxf_check()->toolTip(), "Beim Speichern zusätzlich eine DXF-Datei für CAD-Programme erzeugen");
    const QSpinBox* spin = panel.scale_spin();
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 1000);
    // The minimum of 0 means no scale and is shown as words instead of a number.
    EXPECT_EQ(spin->text(), "kein Maßstab");
    EXPECT_EQ(spin->toolTip(), "Verkleinerungsmaßstab für Modellbau (z.B. 160 für 1:160)");
}

TEST(PropertiesPanel, NewProjectFromAPhotograph)
{
    PropertiesPanel panel;
    Project project;
    project.source_image = image(1200, 900);
    panel.update_from_project(&project);
    expect_texts(panel, {"1200 × 900 px", "-", "-", "-", "-"});
    EXPECT_FALSE(panel.dxf_check()->isChecked());
    EXPECT_EQ(panel.scale_spin()->text(), "kein Maßstab");
}

TEST(PropertiesPanel, CroppedIsotropicProject)
{
    PropertiesPanel panel;
    Project project;
    project.source_image = image(1200, 900);
    project.rectified_full = image(1000, 700);
    // With both rectified images present the cropped one wins, for the size row as well as for the
    // facade size.
    project.rectified_cropped = image(800, 600);
    project.pixels_per_meter = 123.456;
    project.reference_length_m = 2.5;
    panel.update_from_project(&project);
    // 800 / 123.456 = 6.4800, 600 / 123.456 = 4.8600
    expect_texts(panel, {"1200 × 900 px", "800 × 600 px (zugeschnitten)", "123.5", "2.50 m", "6.48 × 4.86 m"});
}

TEST(PropertiesPanel, AnisotropicProjectUsesTheVerticalScale)
{
    PropertiesPanel panel;
    Project project;
    project.rectified_full = image(1000, 600);
    project.calibration_mode = trevanox::CALIBRATION_ANISOTROPIC;
    project.pixels_per_meter = 100.0;
    project.pixels_per_meter_v = 50.0;
    project.reference_length_m = 2.0;
    project.reference_length_m_v = 3.125;
    panel.update_from_project(&project);
    // Width uses the horizontal scale and height the vertical one: 1000 / 100 = 10.00 and 600 / 50
    // = 12.00. One scale for both would give a height of 6.00. The reference 3.125 lies exactly
    // between two roundings and is expected as 3.12, not 3.13.
    expect_texts(panel, {"-", "1000 × 600 px", "H:100.0 V:50.0", "H:2.00 / V:3.12 m", "10.00 × 12.00 m"});
}

TEST(PropertiesPanel, CalibratedWithoutImageHasNoFacadeSize)
{
    PropertiesPanel panel;
    Project project;
    project.pixels_per_meter = 80.25;
    project.reference_length_m = 1.0;
    panel.update_from_project(&project);
    // The scale alone is not enough for a facade size, so that row keeps its dash. 80.25 is
    // another exact tie and is expected to round down to 80.2.
    expect_texts(panel, {"-", "-", "80.2", "1.00 m", "-"});
}

TEST(PropertiesPanel, NextProjectReplacesEveryRow)
{
    PropertiesPanel panel;
    Project calibrated;
    calibrated.source_image = image(300, 200);
    calibrated.rectified_full = image(400, 300);
    calibrated.pixels_per_meter = 100.0;
    calibrated.reference_length_m = 1.0;
    calibrated.export_dxf = true;
    calibrated.model_scale = 87;
    panel.update_from_project(&calibrated);

    // A default project has to overwrite all that the calibrated one left behind, including the
    // DXF tick and the scale of 87.
    Project fresh;
    panel.update_from_project(&fresh);
    expect_texts(panel, {"-", "-", "-", "-", "-"});
    EXPECT_FALSE(panel.dxf_check()->isChecked());
    EXPECT_EQ(panel.scale_spin()->text(), "kein Maßstab");

    panel.update_from_project(nullptr);  // no project: keeps what it shows
    expect_texts(panel, {"-", "-", "-", "-", "-"});
}

TEST(PropertiesPanel, UpdateSetsExportControlsWithoutSignals)
{
    PropertiesPanel panel;
    QSignalSpy dxf_spy(&panel, &PropertiesPanel::dxf_export_changed);
    QSignalSpy scale_spy(&panel, &PropertiesPanel::model_scale_changed);
    Project project;
    project.export_dxf = true;

    // Values outside 0 to 1000 are clamped, so 5000 shows as 1:1000 and -3 as no scale. The order
    // makes the field move on each step (160, 1000, 0, 1000, 0), so there is a change that could
    // have been emitted each time.
    for (const auto& [scale, shown] : std::vector<std::pair<int, QString>>{
             {160, "1:160"}, {5000, "1:1000"}, {-3, "kein Maßstab"}, {1000, "1:1000"}, {0, "kein Maßstab"}}) {
        project.model_scale = scale;
        panel.update_from_project(&project);
        EXPECT_EQ(panel.scale_spin()->text(), shown) << scale;
    }
    EXPECT_TRUE(panel.dxf_check()->isChecked());
    project.export_dxf = false;
    panel.update_from_project(&project);
    EXPECT_FALSE(panel.dxf_check()->isChecked());

    // Counted over all the updates above, in which the check box went on and off again and the
    // scale kept changing.
    EXPECT_EQ(dxf_spy.count(), 0);
    EXPECT_EQ(scale_spy.count(), 0);
}

TEST(PropertiesPanel, CheckBoxReportsUserChanges)
{
    PropertiesPanel panel;
    QSignalSpy spy(&panel, &PropertiesPanel::dxf_export_changed);
    panel.dxf_check()->click();
    panel.dxf_check()->click();
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

// The window stores each emitted value in the project and refreshes the panel
// from inside the signal; typing must still give 1, 16, 160 and end at 160.
TEST(PropertiesPanel, TypingAScaleEmitsEachValueWhileTheWindowRefreshes)
{
    PropertiesPanel panel;
    panel.show();
    Project project;
    panel.update_from_project(&project);
    std::vector<int> emitted;
    // Runs synchronously inside the key press. Should the refresh rewrite the text or move the
    // cursor, the next digit would land in the wrong place; should it emit again, extra values
    // would appear in the list.
    QObject::connect(&panel, &PropertiesPanel::model_scale_changed, [&](int value) {
        emitted.push_back(value);
        project.model_scale = value;
        project.is_modified = true;
        panel.update_from_project(&project);
    });

    type_scale(panel.scale_spin(), "160");
    EXPECT_EQ(emitted, (std::vector<int>{1, 16, 160}));
    EXPECT_EQ(project.model_scale, 160);
    EXPECT_EQ(panel.scale_spin()->value(), 160);

    // Stepping takes the same route as typing: the new value is emitted, stored and shown again.
    panel.scale_spin()->stepDown();
    EXPECT_EQ(emitted.back(), 159);
    EXPECT_EQ(project.model_scale, 159);
}

// The counterpart without an owner that answers: the same three values must come from the panel
// itself, even though no project has been set.
TEST(PropertiesPanel, TypingWithoutRefreshEmitsEachValue)
{
    PropertiesPanel panel;
    panel.show();
    QSignalSpy spy(&panel, &PropertiesPanel::model_scale_changed);
    type_scale(panel.scale_spin(), "160");
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 16);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 160);
}
