#pragma once
// Name, version and purpose of the program, with its licence conditions and
// the licences of the libraries it uses shown on request.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace trevanox {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    // Reads icons/ and resources/ below the installation folder.
    explicit AboutDialog(QWidget* parent = nullptr);
    // Reads icons/ and resources/ below `base_dir` instead.
    AboutDialog(const QString& base_dir, QWidget* parent);

    QLabel* icon_label() const { return _icon; }
    QLabel* header_label() const { return _header; }
    QPushButton* license_button() const { return _license_button; }
    QPlainTextEdit* license_text() const { return _license_text; }
    QPushButton* third_party_button() const { return _third_party_button; }
    QPlainTextEdit* third_party_text() const { return _third_party_text; }

private:
    void _build(const QString& base_dir);
    void _toggle(QPushButton* button, QPlainTextEdit* area, const QString& show_text, const QString& hide_text);

    QLabel* _icon = nullptr;
    QLabel* _header = nullptr;
    QPushButton* _license_button = nullptr;
    QPlainTextEdit* _license_text = nullptr;
    QPushButton* _third_party_button = nullptr;
    QPlainTextEdit* _third_party_text = nullptr;
};

}  // namespace trevanox
