#pragma once

#include <QDialog>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QTimer;
class QToolButton;
class TNumEdit;

namespace est03::report {
class Report;
class Viewer;
}
namespace est03::ui {
class SpeedButton;
class ToolDivider;
}

// The report preview: page navigation, the page-number field, the zoom list and the
// print button, with keyboard control of scrolling from the page field. The report is
// produced once per showing, when the page field first receives the focus.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Attaches Report to the viewer and shows the window modally; returns when it closes.
    void Execute(est03::report::Report *Report);

    bool executed() const { return Executed; }

    QFrame *ToolBar1 = nullptr;
    est03::ui::SpeedButton *B_Sair = nullptr;
    est03::ui::SpeedButton *B_Imprime = nullptr;
    // Shown while a generation has lasted more than a moment: stops it.
    est03::ui::SpeedButton *B_Cancela = nullptr;
    est03::ui::ToolDivider *ToolButton7 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    est03::report::Viewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;

    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    void AdrockComboBox1Change();
    void ppViewer1PageChange();
    void ppViewer1StatusChange();
    void B_ImprimeClick();
    void ppViewer1ProgressChange();

    bool Executed = false;
    QTimer *m_mostraCancela = nullptr;
};

extern QPointer<TF_Preview> F_Preview;
