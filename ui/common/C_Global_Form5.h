#pragma once

#include <QDialog>
#include <QIcon>

#include <functional>

class QFrame;
class QKeyEvent;
class QVBoxLayout;

namespace est03::ui {
class KeyPreview;
class SpeedButton;
class ToolBarPanel;
} // namespace est03::ui

// Layout shared by the library's windows: the white tool bar strip along the top and the
// client area below it, where derived windows put their controls. The window sees keys
// before its controls (FormKeyPress) and runs FormShow when shown.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *clientArea() const { return m_client; }

    // Adds a speed button at the end of the tool bar and runs its handler guarded.
    est03::ui::SpeedButton *addSpeedButton(const QString &name, const QString &caption, const QString &hint,
                                           const QIcon &picture, std::function<void(QObject *)> onClick = {});

    est03::ui::ToolBarPanel *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QWidget *ToolBar1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;

protected:
    virtual void FormShow();
    // Returns true when the key is swallowed.
    virtual bool FormKeyPress(QKeyEvent *Key);

    void showEvent(QShowEvent *event) override;

private:
    QWidget *m_client = nullptr;
    est03::ui::KeyPreview *m_keyPreview = nullptr;
};
