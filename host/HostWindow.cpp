#include "HostSession.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace est03::host {

namespace {

// --screenshot: waits for the EST03 window, saves it as a PNG and closes it. A message box
// that comes up instead (the clock check's refusal) is recorded and closed, so that an
// unattended run never waits for a click.
class WindowShot : public QObject
{
public:
    explicit WindowShot(const QString &path)
        : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, &WindowShot::poll);
        m_timer.start(50);
    }

    bool saved() const { return m_saved; }
    QString error() const { return m_error.isEmpty() ? QStringLiteral("the EST03 window did not open") : m_error; }

private:
    void poll()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->inherits("TF_REstoqueGeral")) {
                m_timer.stop();
                QCoreApplication::processEvents();   // let the window finish laying out
                m_saved = w->grab().save(m_path, "PNG");
                if (!m_saved)
                    m_error = QStringLiteral("%1: cannot write the picture").arg(m_path);
                w->close();
                return;
            }
        }
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            m_error = QStringLiteral("the EST03 window did not open: %1").arg(box->text());
            box->reject();
        }
    }

    QString m_path;
    QTimer m_timer;
    bool m_saved = false;
    QString m_error;
};

} // namespace

int runWindow(QApplication &app, const HostOptions &options, const Plugin &plugin)
{
    std::unique_ptr<WindowShot> shot;
    if (options.screenshot)
        shot = std::make_unique<WindowShot>(*options.screenshot);
    const bool modal = !options.nonModal;
    try {
        plugin.exFREstoqueGeral(nullptr, modal);
        // Non-modal: the window lives in the host's own event loop until it is closed.
        const QWidgetList tops = QApplication::topLevelWidgets();
        if (!modal && std::any_of(tops.begin(), tops.end(), [](QWidget *w) { return w->isVisible(); }))
            app.exec();
    } catch (const std::exception &e) {
        say(QStringLiteral("Ex_F_REstoqueGeral failed: %1").arg(QString::fromUtf8(e.what())));
        return ExitLibraryFailed;
    }
    if (shot && !shot->saved()) {
        say(shot->error());
        return ExitLibraryFailed;
    }
    return 0;
}

} // namespace est03::host
