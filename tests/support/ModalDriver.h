#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>

#include <functional>

class QTimer;
struct QMetaObject;

// Answers the modal window that a call opens: `drive` runs on it once it is up (of the
// wanted class, when one is named), then the window is closed unless drive did it, so
// that a failing case cannot block the run. The watch ends when met, or when the driver
// goes out of scope.
class ModalDriver
{
public:
    explicit ModalDriver(std::function<void(QWidget *)> drive = {});
    ModalDriver(const QMetaObject &wanted, std::function<void(QWidget *)> drive);
    ~ModalDriver();
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    bool met() const { return m_met; }
    QString windowClass() const { return m_class; }

    // Runs `handle` once, on the next turn of the event loop, with the modal window then up
    // (or nullptr), made active first so that its shortcuts fire.
    static void onNextTurn(std::function<void(QWidget *)> handle);

private:
    QTimer *m_timer;
    bool m_met = false;
    QString m_class;
};

// Runs `drive` on the modal dialog of type D that the next call opens, as soon as it is
// up; whatever drive leaves open is rejected. `shown` tells whether it came up at all.
template<typename D>
void whenModal(std::function<void(D *)> drive, bool *shown = nullptr)
{
    if (shown)
        *shown = false;
    ModalDriver::onNextTurn([drive, shown](QWidget *w) {
        auto *dialog = qobject_cast<D *>(w);
        if (!dialog) {
            qWarning("no modal dialog of the expected class");
            if (auto *other = qobject_cast<QDialog *>(w))
                other->reject();
            return;
        }
        if (shown)
            *shown = true;
        drive(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}
