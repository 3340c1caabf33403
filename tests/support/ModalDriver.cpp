/*
 * Handles modal windows from inside the event loop, because the call that opens one blocks its
 * caller. A ModalDriver is set up before that call and polls until a fitting window appears;
 * onNextTurn looks just once.
 */
#include "ModalDriver.h"

#include <QTest>
#include <QTimer>

ModalDriver::ModalDriver(std::function<void(QWidget *)> drive)
    : ModalDriver(QWidget::staticMetaObject, std::move(drive))
{
}

ModalDriver::ModalDriver(const QMetaObject &wanted, std::function<void(QWidget *)> drive)
    : m_timer(new QTimer)
{
    // Polled: the call may turn the event loop before its window opens.
    m_timer->setInterval(0);
    // The meta object is held by reference and must outlive the watch.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this, &wanted, drive] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !wanted.cast(w))
            return;
        // Stopped before drive runs: drive may turn the event loop itself, and another timeout
        // would start it again.
        m_timer->stop();
        m_met = true;
        m_class = QString::fromLatin1(w->metaObject()->className());
        if (drive)
            drive(w);
        if (w->isVisible())
            w->close();
    });
    m_timer->start();
}

ModalDriver::~ModalDriver()
{
    // Deleting the timer also drops its connection, so the lambda cannot run on a destroyed
    // driver.
    delete m_timer;
}

void ModalDriver::onNextTurn(std::function<void(QWidget *)> handle)
{
    QTimer::singleShot(0, qApp, [handle] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && qobject_cast<QDialog *>(w)) {
            w->activateWindow();
            if (!QTest::qWaitForWindowActive(w))
                qWarning("the dialog did not become active: its shortcuts will not fire");
        }
        handle(w);
    });
}
