#pragma once
// Shows a measured distance and asks for the label under which it is kept.

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;

namespace trevanox {

class MeasurementDialog : public QDialog {
    Q_OBJECT
public:
    MeasurementDialog(double dist_m, double dist_cm, const QString& suggestion = {}, QWidget* parent = nullptr);

    // The typed label without leading and trailing blanks; absent when nothing remains.
    std::optional<QString> label() const;

    QLabel* distance_label() const { return _distance; }
    QLineEdit* label_edit() const { return _edit; }

private:
    QLabel* _distance = nullptr;
    QLineEdit* _edit = nullptr;
};

}  // namespace trevanox
