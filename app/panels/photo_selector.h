#pragma once
// Above the source view when a project holds several photographs of its
// plane: which one is shown ("Foto 2 von 3", with buttons to step through
// them) and "Foto entfernen" for an added one.

#include <QWidget>
#include <cstddef>

class QLabel;
class QPushButton;
class QToolButton;

namespace trevanox {

class PhotoSelector : public QWidget {
    Q_OBJECT
public:
    explicit PhotoSelector(QWidget* parent = nullptr);

    // Photograph `shown` (0: the first) of `count`; hidden with only one.
    void set_photos(std::size_t shown, std::size_t count);
    QString text() const;

signals:
    void photo_chosen(std::size_t index);
    void remove_requested();

private:
    std::size_t shown_ = 0;
    std::size_t count_ = 1;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace trevanox
