/*
 * Shows a report in a maximised modal window, with controls for paging, zoom, printing and
 * cancelling around a Viewer. Execute hands over the report and runs the dialog; showing it moves
 * the focus to NumEdit1, and that first entry starts the generation. The viewer's signals then
 * carry page number, status and progress back to the controls. Executed allows one generation per
 * showing, and done stops a running one when the dialog closes.
 */
#include "U_Preview.h"

#include "EventGuard.h"
#include "Icons.h"
#include "NumEdit.h"
#include "SpeedButton.h"

#include "platform/report/Viewer.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using est03::report::Viewer;
using est03::report::ZoomSetting;
using est03::ui::guarded;
using est03::ui::SpeedButton;
using est03::ui::ToolDivider;

QPointer<TF_Preview> F_Preview;

namespace {

QToolButton *pageButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(25, 25);
    // A click must not take the focus from the page field, which handles the scrolling keys and
    // jumps to its typed page when left.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A lowered panel with its title above the controls.
QFrame *titledPanel(QWidget *parent, const QString &title, QLabel **label, QHBoxLayout **row)
{
    // The title label and the empty control row go back to the caller through label and row. The
    // panel owns both, so the caller only has to fill the row.
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(4, 1, 4, 2);
    v->setSpacing(1);
    *label = new QLabel(title, panel);
    (*label)->setAlignment(Qt::AlignHCenter);
    v->addWidget(*label);
    *row = new QHBoxLayout;
    (*row)->setSpacing(2);
    v->addLayout(*row);
    return panel;
}

} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setContextMenuPolicy(Qt::CustomContextMenu);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ToolBar1 = new QFrame(this);
    ToolBar1->setFixedHeight(55);
    ToolBar1->setFrameShape(QFrame::NoFrame);
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);
    B_Sair = new SpeedButton(QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), est03::ui::icons::exit(), ToolBar1);
    // The constructor's height of 26 gives way to 50, which fits the 51 pixels left in the 55 high
    // bar after its margins.
    B_Sair->setFixedSize(65, 50);
    B_Imprime = new SpeedButton(QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), est03::ui::icons::print(), ToolBar1);
    B_Imprime->setFixedSize(65, 50);
    B_Cancela = new SpeedButton(QStringLiteral("&Cancelar"), QStringLiteral("Parar a geração das páginas"),
                                style()->standardIcon(QStyle::SP_BrowserStop), ToolBar1);
    B_Cancela->setFixedSize(65, 50);
    // Stays hidden until m_mostraCancela finds a generation still running.
    B_Cancela->setVisible(false);
    ToolButton7 = new ToolDivider(ToolBar1);
    ToolButton7->setFixedHeight(50);

    QHBoxLayout *pageRow = nullptr;
    Panel2 = titledPanel(ToolBar1, QStringLiteral("Paginação"), &Label2, &pageRow);
    SpeedButton3 = pageButton(Panel2, QStyle::SP_MediaSkipBackward, QStringLiteral("Primeira página"));
    SpeedButton4 = pageButton(Panel2, QStyle::SP_MediaSeekBackward, QStringLiteral("Página anterior"));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    SpeedButton5 = pageButton(Panel2, QStyle::SP_MediaSeekForward, QStringLiteral("Próxima página"));
    SpeedButton6 = pageButton(Panel2, QStyle::SP_MediaSkipForward, QStringLiteral("Última página"));
    pageRow->addWidget(SpeedButton3);
    pageRow->addWidget(SpeedButton4);
    pageRow->addWidget(NumEdit1);
    pageRow->addWidget(SpeedButton5);
    pageRow->addWidget(SpeedButton6);

    QHBoxLayout *zoomRow = nullptr;
    Panel3 = titledPanel(ToolBar1, QStringLiteral("Zoom"), &Label3, &zoomRow);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // AdrockComboBox1Change recognises the first three entries by their exact text, so a caption
    // changed here must change there too. The others are read as a number followed by a percent
    // sign.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    zoomRow->addWidget(AdrockComboBox1);

    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_Cancela);
    bar->addWidget(ToolButton7);
    bar->addWidget(Panel2);
    bar->addWidget(Panel3);
    bar->addStretch(1);
    root->addWidget(ToolBar1);
    auto *edge = new QFrame(this);   // the tool bar's bottom edge
    edge->setFrameShape(QFrame::HLine);
    edge->setFrameShadow(QFrame::Sunken);
    root->addWidget(edge);

    ppViewer1 = new Viewer(this);
    ppViewer1->setDeadSpace(30);
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setZoomSetting(ZoomSetting::PageWidth);
    // Keeps the focus in NumEdit1 when the page area is clicked, since the scrolling keys are
    // handled there.
    ppViewer1->scrollBox()->setFocusPolicy(Qt::NoFocus);
    root->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setFixedHeight(15);
    auto *status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(Panel1);
    status->addWidget(L_Status);
    root->addWidget(Panel1);

    // Pop-up menu; its shortcuts work anywhere in the window.
    PopupMenu1 = new QMenu(this);
    Imprime1 = PopupMenu1->addAction(QStringLiteral("Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Irparapgina1 = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    Irparapgina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QStringLiteral("Zoom"));
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {Imprime1, Irparapgina1, Zoom1, Sair1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    // Going through click() makes the menu and its shortcut do nothing while the button is
    // disabled, just like the mouse.
    connect(Imprime1, &QAction::triggered, this, [this] { B_Imprime->click(); });
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    connect(Sair1, &QAction::triggered, this, [this] { B_Sair->click(); });

    connect(B_Sair, &QToolButton::clicked, this, [this] { close(); });
    // Exceptions must not travel through Qt's signal delivery, so these handlers run inside
    // guarded().
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded([this] { B_ImprimeClick(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->firstPage(); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->priorPage(); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->nextPage(); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { guarded([this] { ppViewer1->lastPage(); }); });
    // Connected after the list is filled, because adding the first items selects entry 0 and would
    // already count as a change.
    connect(AdrockComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { AdrockComboBox1Change(); }); });
    connect(ppViewer1, &Viewer::pageChanged, this, [this] { ppViewer1PageChange(); });
    connect(ppViewer1, &Viewer::statusChanged, this, [this] { ppViewer1StatusChange(); });
    connect(ppViewer1, &Viewer::progressChanged, this, [this] { ppViewer1ProgressChange(); });
    // Errors of the pages made after the first go to the application's handler.
    ppViewer1->setErrorHandler([](std::exception_ptr e) { est03::ui::handleException(e); });
    connect(B_Cancela, &QToolButton::clicked, this, [this] { ppViewer1->stop(); });
    // A generation that lasts more than a moment offers its Cancel button.
    m_mostraCancela = new QTimer(this);
    m_mostraCancela->setSingleShot(true);
    m_mostraCancela->setInterval(1000);
    // producing() is asked when the timer fires, so a generation that has ended by then does not
    // bring up the button.
    connect(m_mostraCancela, &QTimer::timeout, this, [this] { B_Cancela->setVisible(ppViewer1->producing()); });
    // The numeric edit runs its events through the guard itself.
    NumEdit1->OnEnter = [this](TNumEdit &) { NumEdit1Enter(); };
    NumEdit1->OnExit = [this](TNumEdit &) { NumEdit1Exit(); };
    NumEdit1->OnKeyDown = [this](TNumEdit &, int &key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(key, shift); };

    // The page field comes first in tab order.
    setTabOrder(NumEdit1, AdrockComboBox1);
}

TF_Preview::~TF_Preview() = default;

// Nothing is generated here; that happens inside exec(), which returns when the window closes. The
// report therefore has to stay alive for the whole call.
void TF_Preview::Execute(est03::report::Report *Report)
{
    ppViewer1->setReport(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not clear Executed, or the next entry into the page field would generate
    // the report again.
    if (!event->spontaneous()) {
        // Has to come before the focus is set, because focus leads to NumEdit1Enter, which tests
        // Executed. In the other order, a second showing would find the flag still set and produce
        // nothing.
        FormShow();
        NumEdit1->setFocus(Qt::OtherFocusReason);
        // Qt delivers the focus event only in an active window, and the generation depends on that
        // event.
        activateWindow();
    }
}

void TF_Preview::FormShow()
{
    Executed = false;
    // Selected quietly: the viewer keeps its designed zoom (page width).
    const QSignalBlocker quiet(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

// Runs at each entry into the page field, but only the first one after FormShow starts the
// generation.
void TF_Preview::NumEdit1Enter()
{
    if (Executed)
        return;
    // Set first: a report that fails is not produced again each time the field is entered.
    Executed = true;
    // Started before produce() so that the one-second wait counts from the beginning of the
    // generation.
    m_mostraCancela->start();
    ppViewer1->produce();
}

void TF_Preview::ppViewer1ProgressChange()
{
    // Acts only once the generation has ended. After 400 ms the timer is stopped and the button
    // never appears; after 3 seconds the button, shown since the first, is hidden.
    if (!ppViewer1->producing()) {
        m_mostraCancela->stop();
        B_Cancela->setVisible(false);
    }
}

// Qt's close() on a visible dialog leads to reject() and from there to this method, so the Sair
// button, Escape and the title bar all pass through here.
void TF_Preview::done(int result)
{
    // Closing stops the generation at once; the caller then closes the report's queries.
    ppViewer1->stop();
    QDialog::done(result);
}

// Runs when the field loses the focus and also on Return or Enter, called from NumEdit1KeyDown.
void TF_Preview::NumEdit1Exit()
{
    // Formatting with no decimals rounds the value and avoids an exponent, so 12 becomes "12". A
    // number beyond the range of int makes toInt() give 0.
    const int page = QString::number(NumEdit1->Value(), 'f', 0).toInt();
    ppViewer1->gotoPage(page);
}

// The page field keeps the focus, so it serves as the keyboard handler for the whole preview. Keys
// used here are cleared through the reference; others, such as digits, return untouched for the
// field to process. Home and End therefore move the page, not the text cursor.
void TF_Preview::NumEdit1KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    QScrollBar *v = ppViewer1->scrollBox()->verticalScrollBar();
    QScrollBar *h = ppViewer1->scrollBox()->horizontalScrollBar();
    // The keypad flag is masked out so that Ctrl with the keypad's Home or End also counts. Ctrl
    // together with Shift does not.
    const bool ctrlAlone = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    const int bottom = v->maximum();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit();
        break;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        break;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        break;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        break;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        break;
    case Qt::Key_PageDown:
        // A page that fits entirely has a maximum of 0, so each press goes straight to the next
        // page.
        if (v->value() >= bottom) {
            ppViewer1->nextPage();
            v->setValue(0);
        } else {
            // setValue() clamps to the range. With a step of 20, value 150 and maximum 300, the
            // target 350 becomes 300, and the next press turns the page.
            v->setValue(v->value() + 10 * v->singleStep());
        }
        break;
    case Qt::Key_PageUp:
        if (v->value() <= 0) {
            ppViewer1->priorPage();
            // Enters the previous page at its bottom, so reading goes on backwards. The maximum is
            // read again instead of using bottom, which was taken before the page changed and may
            // not suit the new one.
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        break;
    case Qt::Key_Home:
        // Ctrl moves through the report, while the key without it stays on the current page.
        if (ctrlAlone)
            ppViewer1->firstPage();
        else
            v->setValue(0);
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            ppViewer1->lastPage();
        else
            v->setValue(v->maximum());
        break;
    default:
        // Leaves Key as it is, so the field handles it normally.
        return;
    }
    Key = 0;   // handled here; the field does not see it
}

void TF_Preview::AdrockComboBox1Change()
{
    const QString item = AdrockComboBox1->currentText();
    if (item == QStringLiteral("Largura da Página")) {
        ppViewer1->setZoomSetting(ZoomSetting::PageWidth);
    } else if (item == QStringLiteral("Página Inteira")) {
        ppViewer1->setZoomSetting(ZoomSetting::WholePage);
    } else if (item == QStringLiteral("Tamanho Normal")) {
        // Has the same effect as the "100%" entry.
        ppViewer1->setZoomPercentage(100);
    } else {
        QString digits = item;
        // "75%" becomes "75" and then 75. A text that is not a number leaves the zoom unchanged.
        digits.remove(QLatin1Char('%'));
        bool ok = false;
        const int percent = digits.toInt(&ok);
        if (ok)
            ppViewer1->setZoomPercentage(percent);
    }
    // Gives the scrolling keys back to the page field after a choice. This enters the field again,
    // but Executed keeps the report from being generated a second time.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::ppViewer1PageChange()
{
    // Follows the viewer's own page number, so the field also shows the result of the buttons and
    // the paging keys.
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange()
{
    L_Status->setText(ppViewer1->statusText());
}

// Reached from the button and, through its click(), from the menu entry and Ctrl+P.
void TF_Preview::B_ImprimeClick()
{
    ppViewer1->print();
}
